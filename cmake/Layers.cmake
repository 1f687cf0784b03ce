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
  LIBRARIES Math Containers Screen PlatformLinux GameCenter prcore Terrain)

# Samples, timers and statistics of the frame; the objects it names are read
# through queries the object model installs (ProfilerObjectQueries.h).
tovix_layer(24 "frame profiler: uses the core"
  LIBRARIES Profiler)

tovix_layer(30 "geometry and the shared graphics types"
  LIBRARIES Geometry GraphicsTypes)

# Self-contained simulation kits: they include nothing of the engine.
tovix_layer(32 "the 2D physics solver"
  LIBRARIES Box2D)

# The kinemar runtime: its math, allocators and records.
tovix_layer(34 "kinemar runtime"
  LIBRARIES Kinemar)

# The names of the built-in shader parameters and the device's shared types.
tovix_layer(40 "built-in parameter names: uses math"
  LIBRARIES GfxBuiltinParams)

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

tovix_layer(50 "engine interfaces and images"
  LIBRARIES Interfaces Image)

# Log and console capture, hang guards and strict module mocks for tests.
tovix_layer(52 "test support: uses the core and the module interfaces"
  LIBRARIES TestSupport)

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
# the drawing helpers the meshes use (strips) join the cycle.
tovix_layer(80 "object model and player" MUTUAL
  LIBRARIES BaseClasses Serialize SerializeObjectUtility GameCode Transform
            Input Modules Misc PlayerUtilities Mono Export Textures ShaderAssets Mesh Sprites Graphics IMGUI Fonts Camera Filters)

# Animation clips read their muscle-clip payload through the stored-format
# readers.
tovix_layer(85 "animation"
  LIBRARIES Animation)

tovix_layer(90 "the window, data writing"
  LIBRARIES LinuxPlayerWindow DataFolderWriter)

tovix_layer(100 "the player process and test fixtures of whole games"
  LIBRARIES LinuxPlayer PersistentTestSupport)
