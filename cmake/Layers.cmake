# The layer of every engine library, lowest first (the check is
# cmake/LayerCheck.cmake). A library links only libraries of lower layers;
# members of one layer link each other only where the layer is MUTUAL. A new
# library places itself here; the gaps between the numbers leave room for new
# layers.

tovix_layer(0 "self-contained kits"
  LIBRARIES MurmurHash Callbacks Tristripper Umbra)

# Test tooling over a kit.
tovix_layer(5 "kit writers"
  LIBRARIES UmbraTomeWriter)

# Memory, threads, the log channel and strings, files: they call each other.
tovix_layer(10 "core" MUTUAL
  LIBRARIES Allocator Threads Utilities File)

tovix_layer(20 "on the core"
  LIBRARIES Math Containers Screen PlatformLinux GameCenter prcore TestSupport Terrain)

tovix_layer(30 "geometry and the shared graphics types"
  LIBRARIES Geometry GraphicsTypes)

# The procedural-texture kit: packages, linking and rendering of texture
# graphs. Self-contained: it includes nothing of the engine.
tovix_layer(28 "procedural-texture kit"
  LIBRARIES Substance)

# Self-contained simulation kits: they include nothing of the engine.
tovix_layer(32 "the 2D physics solver"
  LIBRARIES Box2D)

# The kinemar runtime: its math, allocators and records.
tovix_layer(34 "kinemar runtime"
  LIBRARIES Kinemar)

# The navigation mesh core; its test tooling (the neutral poly-mesh text and
# the tile-set builder over the core).
tovix_layer(36 "navigation core"
  LIBRARIES Detour)
tovix_layer(37 "navigation poly-mesh text"
  LIBRARIES NavFixtureText)
tovix_layer(38 "navigation test tooling"
  LIBRARIES NavFixture)

# Property names, built-in parameters and keywords refer to each other.
tovix_layer(40 "shader properties" MUTUAL
  LIBRARIES Shaders GfxBuiltinParams Tessaline)

# Compiled sub-program records read into the shader parse tree.
tovix_layer(45 "compiled shader programs"
  LIBRARIES GpuPrograms)

tovix_layer(50 "engine interfaces and images"
  LIBRARIES Interfaces Image)

# The layer over the managed runtime: handles, strings, arrays, invocation, exceptions.
tovix_layer(55 "scripting backend"
  LIBRARIES Scripting)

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

# The object model, its stored form and the player's managers are one cycle
# today: objects run the consistency checks of the player code, register
# their classes through the modules, and the profiler names objects. The
# managed runtime's start-up (Mono) is called by the player and feeds the profiler;
# the player loop steps the fonts' frame counter.
# The asset classes the core registers (textures, meshes, shaders, fonts) and
# the drawing helpers the meshes use (strips) join the cycle. So does, until
# the module tables stop naming each class's registration, the navigation
# layers manager (NavMesh), which uses only BaseClasses and Serialize, and the
# procedural material assets, which the core's class registration names.
tovix_layer(80 "object model and player" MUTUAL
  LIBRARIES BaseClasses Serialize SerializeObjectUtility Profiler GameCode Transform
            Input Modules Misc PlayerUtilities Mono Export Textures ShaderAssets Mesh Sprites Graphics IMGUI Fonts Camera Filters
            NavMesh ProceduralMaterial)

# Animation clips read their muscle-clip payload through the stored-format
# readers.
tovix_layer(85 "animation"
  LIBRARIES Animation)

tovix_layer(90 "the window, data writing"
  LIBRARIES LinuxPlayerWindow DataFolderWriter)

tovix_layer(100 "the player process and test fixtures of whole games"
  LIBRARIES LinuxPlayer PersistentTestSupport)
