# The layer of every engine library, lowest first (the check is
# cmake/LayerCheck.cmake). A library links and includes only libraries of
# lower layers; members of one layer use each other only where the layer is
# MUTUAL, which only the core is. Each layer's title says what it uses. A new
# library takes a layer of its own here; the gaps between the numbers leave
# room for new layers:
#   31-39    kits that use only the core, math and geometry
#   100-199  the object model, the assets, the scene, the GUI, the script host
#   200-299  the modules (listed before the player's services below)
#   300-399  the player's services and utilities
#   400-499  the core's bindings (a module's are compiled into its own library)
#   500-     the player's start-up, the window and the process

tovix_layer(0 "self-contained kits"
  LIBRARIES MurmurHash Callbacks Tristripper Umbra)

# Test tooling: a local web server the download tests fetch from.
tovix_layer(4 "local web server for tests: uses nothing of the engine"
  LIBRARIES HttpTestServer)

# Test tooling over a kit.
tovix_layer(5 "kit writers"
  LIBRARIES UmbraTomeWriter)

# The audio kit: our own mixer over OpenAL Soft and the decoders.
# Self-contained: it includes nothing of the engine.
tovix_layer(6 "the audio kit: uses nothing of the engine"
  LIBRARIES FMOD)

# Test tooling that writes audio fixtures (Vorbis, MP3, WAV, tracker modules).
tovix_layer(7 "audio fixture writing"
  LIBRARIES AudioFixtureWriter)

# Memory, threads, the log channel and strings, files: they call each other.
tovix_layer(10 "core" MUTUAL
  LIBRARIES Allocator Threads Utilities File)

tovix_layer(20 "on the core"
  LIBRARIES Math Containers Screen PlatformLinux GameCenter prcore TerrainNoise)

# Samples, timers and statistics of the frame; the objects it names are read
# through queries the object model installs (ProfilerObjectQueries.h).
tovix_layer(24 "frame profiler: uses the core"
  LIBRARIES Profiler)

# Test tooling that packs web-stream containers (over liblzma, nothing of
# the engine).
tovix_layer(25 "web-stream container writing"
  LIBRARIES WebStreamWriter)

# Web-stream containers: parsing, decompression into memory or the download
# cache (reached through an interface the caching manager fills), CRC checks.
tovix_layer(26 "web-stream containers"
  LIBRARIES CommonWebPlugin)

# The procedural-texture kit: packages, linking and rendering of texture
# graphs. Self-contained: it includes nothing of the engine.
tovix_layer(28 "procedural-texture kit: uses nothing of the engine"
  LIBRARIES Substance)

tovix_layer(30 "geometry and the shared graphics types"
  LIBRARIES Geometry GraphicsTypes)

# The 3D physics kit over Bullet; its memory comes from the allocator.
tovix_layer(31 "the 3D physics kit: uses the allocator"
  LIBRARIES PhysicsKit)

# Self-contained simulation kits: they include nothing of the engine.
tovix_layer(32 "the 2D physics solver"
  LIBRARIES Box2D)

# The kinemar runtime: its math, allocators and records.
tovix_layer(34 "kinemar runtime"
  LIBRARIES Kinemar)

# The navigation mesh core, the crowd's supporting classes over it (corridors,
# path queue, search-tree records, the crowd and its jobs over the profiler and
# the job scheduler), and the core's test tooling (the neutral
# poly-mesh text, which names no core, and the tile-set builder over the core).
tovix_layer(35 "navigation poly-mesh text"
  LIBRARIES NavFixtureText)
tovix_layer(36 "navigation core"
  LIBRARIES Detour)
tovix_layer(37 "navigation crowd: uses the profiler and the job scheduler"
  LIBRARIES DetourCrowd)
tovix_layer(38 "navigation test tooling"
  LIBRARIES NavFixture)

# The particle system's curves, gradients, particle storage and emission:
# plain values over math and geometry.
tovix_layer(39 "particle foundations"
  LIBRARIES ParticleSystem)

# The names of the built-in shader parameters and the device's shared types.
tovix_layer(40 "built-in parameter names: uses math"
  LIBRARIES GfxBuiltinParams)

# Downloads over HTTP and HTTPS, feeding web streams as bytes arrive.
tovix_layer(41 "downloads: uses the web streams and the core"
  LIBRARIES WWW)

# The address and ping utilities and the development-tool link: sockets,
# threaded socket streams, the message layer, the player and profiler
# connections. The objects of a snapshot come through the profiler's source.
tovix_layer(43 "development-tool link: uses the profiler and the containers"
  LIBRARIES Network)

# The multiplayer peer layer over ENet: bit streams, endpoints, the peer and
# its network thread.
tovix_layer(45 "multiplayer peer layer: uses the address utilities and threads"
  LIBRARIES NetTransport)

# Shader keywords and vertex buffer formats.
tovix_layer(42 "shader keywords: uses the graphics types and built-in names"
  LIBRARIES Shaders)

# The shader language: property names and sheets, texture environments, the
# parser, and the built-in parameters' current values.
tovix_layer(44 "shader language: uses keywords and built-in names"
  LIBRARIES Tessaline)

# Compiled sub-program records read into the shader parse tree.
tovix_layer(46 "compiled shader programs: uses the shader language"
  LIBRARIES GpuPrograms)

# Cached reading and writing, type trees, the transfer functions and blobs:
# the stored form of anything, objects not included. Blobs point into
# kinemar's relocatable blocks.
tovix_layer(48 "stored-form core: uses the core and the kinemar runtime"
  LIBRARIES Serialize)

tovix_layer(50 "engine interfaces and images"
  LIBRARIES Interfaces Image)

# Log and console capture, hang guards and strict module mocks for tests.
tovix_layer(52 "test support: uses the core and the module interfaces"
  LIBRARIES TestSupport)

# The layer over the managed runtime: handles, strings, arrays, invocation, exceptions.
tovix_layer(55 "scripting backend"
  LIBRARIES Scripting)

# UTF-8 and UTF-16 text, managed strings and property names from them.
tovix_layer(57 "text strings: uses the scripting backend and the shader language"
  LIBRARIES Strings)

tovix_layer(60 "graphics device"
  LIBRARIES GfxDevice)

# Pixel matrices, viewports and the device matrix guards: the drawing helpers
# and the player's cursor use them, and they need only the device.
tovix_layer(62 "camera utilities"
  LIBRARIES CameraUtility)

# Runtime shaders apply their passes to the device; back ends build and
# destroy their sub-programs.
tovix_layer(65 "runtime shaders"
  LIBRARIES TessalineRuntime)

# The client device and its render-thread worker: above runtime shaders
# (passes are applied through them), below the back ends, which register
# their factory with it.
tovix_layer(68 "threaded graphics device"
  LIBRARIES GfxDeviceThreaded)

tovix_layer(70 "device back ends"
  LIBRARIES GfxDeviceGL GfxDeviceRecorder)

# Triangle strips, the immediate drawing helpers and the device services that
# meshes, sprites and shaders draw through.
tovix_layer(72 "drawing helpers: uses the device and camera utilities"
  LIBRARIES Graphics)

# Objects, instance IDs and the class registry, game objects and components,
# messages and managers. Transforms, behaviours and the scene code's repairs
# are reached through calls they install (GameObjectHooks.h).
tovix_layer(100 "objects: uses the stored-form core, the scripting backend and the profiler"
  LIBRARIES BaseClasses)

# Serialized files, the persistent manager with its threaded loading, the
# remapper and the awake-after-load queue.
tovix_layer(104 "persistent manager: uses objects"
  LIBRARIES PersistentManager)

tovix_layer(108 "transforms: uses objects"
  LIBRARIES Transform)

# Behaviours and their managers, delayed calls, cloning and instantiation; the
# script host prepares script clones through a call it installs.
tovix_layer(112 "behaviours and cloning: uses transforms and the persistent manager"
  LIBRARIES GameCode)

# The module registry: the list of the modules' registration records, and
# the loader of module libraries.
tovix_layer(116 "modules: uses behaviours"
  LIBRARIES Modules)

tovix_layer(120 "whole-object transfers: uses the persistent manager"
  LIBRARIES SerializeObjectUtility)

# Texture assets: formats, the texture base with its registry and limits, 2D,
# cube, volume and sparse textures, render textures and their pool.
tovix_layer(124 "textures: uses objects, images, the device and camera utilities"
  LIBRARIES Textures)

# The player's code that the assets and the scene use: the build, player,
# quality and orientation settings, built-in and named resources, preload data
# and background loading, screenshots, the reproduction log, game object
# queries, primitive services and the hooks of the subsystems the player starts.
tovix_layer(128 "player core: uses behaviours, the persistent manager and textures"
  LIBRARIES MiscCore)

# The time manager, the input manager with its axes and events.
tovix_layer(132 "time and input: uses the player core"
  LIBRARIES Input)

# Wind zones, the list of the active ones and their summed force.
tovix_layer(134 "wind zones: uses behaviours, transforms and time"
  LIBRARIES Wind)

# Shader and material assets, the shader name registry and compute shaders.
tovix_layer(136 "shaders and materials: uses textures, the drawing helpers and the player core"
  LIBRARIES ShaderAssets)

# The mesh asset: vertex store, compressed meshes, blend shapes and skinning.
tovix_layer(140 "meshes: uses the player core and the drawing helpers"
  LIBRARIES Mesh)

# Font assets, glyph caches, the 3D text component and text layout.
tovix_layer(144 "fonts and text: uses meshes and textures"
  LIBRARIES Fonts)

# The sprite asset and its outlines.
tovix_layer(148 "sprites: uses meshes, textures and materials"
  LIBRARIES Sprites)

# The scene of renderers with the renderer component, cameras and culling,
# lights, shadows and the render loops, the render manager and the
# screen-space GUI elements.
tovix_layer(160 "scene and rendering: uses the assets, time and input"
  LIBRARIES Camera)

# Mesh, skinned mesh and sprite renderers, mesh filters, bounds of game objects.
tovix_layer(164 "renderer components: uses the scene"
  LIBRARIES Filters)

# The line and trail renderers and their strip builder.
tovix_layer(166 "lines and trails: uses the renderer base, cameras and time"
  LIBRARIES LineRenderers)

# The immediate-mode GUI and the developer console.
tovix_layer(170 "immediate-mode GUI: uses the scene's GUI drawing, fonts and input"
  LIBRARIES IMGUI)

# The script host: the managed runtime's start-up, script components and
# scripts, the script manager, coroutines and the script field commands. The
# bindings register their internal calls through the start-up's registration
# point (SetInternalCallRegistration).
tovix_layer(180 "script host: uses the scene, the GUI, input and the player core"
  LIBRARIES Mono)

# Internal-call registration and the binding frame: a module's bindings use
# them from the module's own library.
tovix_layer(190 "binding support: uses the script host"
  LIBRARIES BindingSupport)

# The modules: each library of a module takes a layer of its own here, above
# the script host and everything below it, below the player's services and
# the bindings, which link the modules. Modules links none of them: the
# player's services start and clean up every module in one ordered list
# (Runtime/Misc/RegisterAllClasses.cpp; ModuleRegistration.h). Kept
# in order: 3D physics 200, 2D physics 210, animation 220, audio 230,
# particles 240, navigation 250, terrain 260, UI 270, networking 280,
# procedural materials 290; a module's second library takes the next free
# number above its first.

# 3D physics: the physics manager, physic materials, colliders and rigid
# bodies over the kit, stepped in the fixed loop.
tovix_layer(200 "3D physics: uses the kit, the script host, transforms, time and the module interfaces"
  LIBRARIES Dynamics)

# 2D physics: the settings, the manager stepping the 2D world, rigid bodies,
# colliders and materials.
tovix_layer(210 "2D physics: uses the 2D solver, time and behaviours"
  LIBRARIES Physics2D)

# Animation clips: their curves, stored form and muscle-clip payload, and the
# delivery of their events to script components.
tovix_layer(220 "animation: uses the script host, meshes' packed curves and the kinemar runtime"
  LIBRARIES Animation)

# Test tooling of animation: muscle clips built by the clip builders.
tovix_layer(221 "muscle-clip fixtures: uses the clip builders"
  LIBRARIES MuscleClipFixture)

# Test tooling of animation: generic clips and small controllers for data
# writers and offline evaluations.
tovix_layer(222 "animator content: uses the clip builders and the controller assets"
  LIBRARIES AnimatorContent)

# The audio module: the audio manager, audio clips and the module interface,
# over the audio kit.
tovix_layer(230 "audio: uses the audio kit, downloads, objects and the player core"
  LIBRARIES Audio)

# Test tooling of the audio module: a download that grows in memory.
tovix_layer(231 "audio test tooling"
  LIBRARIES AudioTestSupport)

# What the particle modules read of the rest of the engine (mesh channels and
# triangles, wind zones, gravity, time), turned into the plain values the
# particle library takes.
tovix_layer(240 "particles: uses meshes, wind zones and the module interfaces"
  LIBRARIES ParticleSystemServices)

# The plane-collider cache of the particle collision module: collision planes
# by cell and direction class.
tovix_layer(241 "plane-collider cache: uses the core, math, geometry and the hash"
  LIBRARIES SpatialHash)

# The legacy particle components: emitters, animator, world collider and
# renderer, over renderers, meshes and time.
tovix_layer(242 "legacy particles: uses renderers, meshes, time and transforms"
  LIBRARIES LegacyParticles)

# The particle system component: playback, the update on the job workers,
# sub-emitters, simulate and procedural mode, collisions with planes and the
# physics world.
tovix_layer(243 "particle systems: uses the particle services, the plane-collider cache, the scene and the job scheduler"
  LIBRARIES ParticleSystemComponent)

# Navigation in scenes: the layers, the NavMesh asset, the manager with the
# crowd, the agent, obstacle and off-mesh link components.
tovix_layer(250 "navigation: uses the crowd, behaviours, bounds of game objects and time"
  LIBRARIES NavMesh)

# Terrain: the heightmap with its patches and physics height field, the
# patch index strips, the terrain asset with its databases, the Tree component.
tovix_layer(260 "terrain: uses the renderer components, materials, meshes and wind zones"
  LIBRARIES Terrain)

# The terrain collider: 3D physics over the terrain's heightmap and trees.
tovix_layer(265 "terrain collider: uses 3D physics and the terrain"
  LIBRARIES TerrainPhysics)

# The UI canvas: rect transforms, canvas groups, canvases with their
# instruction stores and batch sorting, the canvas manager.
tovix_layer(270 "UI canvas: uses the scene, sprites, materials and the script host"
  LIBRARIES UI)

# Multiplayer: the network manager, views, view IDs, the packer and remote
# procedure calls over the peer layer, and the classes' internal calls.
tovix_layer(280 "multiplayer: uses the peer layer, the scene and the script host"
  LIBRARIES Multiplayer)

# The package, material and texture assets of procedural materials and
# linking their graphs through the kit.
tovix_layer(290 "procedural materials: uses materials, textures and the kit"
  LIBRARIES ProceduralMaterial)

# The player's code over the script host: adding and destroying components
# and game objects with the scripts' requirements, primitives, level loading
# and unloading, preloading operations, resources by path, unused-asset
# collection, the player loop and the list of every class.
tovix_layer(300 "player services: uses the modules and the script host"
  LIBRARIES Misc)

# The hardware report and the user authorization requests.
tovix_layer(310 "player utilities: uses the player services"
  LIBRARIES PlayerUtilities)

# The core's bindings and the registration of every internal call; the
# registration point and the binding frame are the binding support (190).
tovix_layer(400 "bindings: uses the player utilities and everything below"
  LIBRARIES Export)

# The player's start-up and shutdown.
tovix_layer(500 "the player: uses the player utilities and services"
  LIBRARIES Player)

tovix_layer(600 "the window, data writing"
  LIBRARIES LinuxPlayerWindow DataFolderWriter)

tovix_layer(610 "the player process and test fixtures of whole games"
  LIBRARIES LinuxPlayer PersistentTestSupport)
