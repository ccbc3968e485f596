/*
 * Draws one frame with OpenGL from a gathered draw list. Init builds three shader programs, the
 * vertex arrays and the growing buffers, all owned by the Gl struct, and OnRender does nothing
 * until it has succeeded. OnRender has the list gather the scene, adds overlay text and passes it
 * to Submit, which clears and then draws figures, opaque shapes, shadows, see-through shapes,
 * particles and the interface. The passes share GL state and one instance buffer, so their order
 * matters.
 */
#include "engine/render/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "engine/camera/Camera.h"
#include "engine/core/Log.h"
#include "engine/render/Font.h"
#include "engine/render/Primitives.h"
#include "engine/render/Sprites.h"
#include "engine/scene/ContentLibrary.h"

namespace engine {

namespace {

// Shapes, lit, fogged, with emission. Instanced: one model matrix and colours per instance.
const char* kWorldVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec4 aEmission;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec4 vColor;
out vec3 vEmission;
void main() {
  mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
  vec4 world = model * vec4(aPosition, 1.0);
  mat3 m = mat3(model);
  // The inverse transpose of a rotation and a scale: the rotation over the scale.
  vec3 inverseSquares = vec3(1.0 / max(dot(m[0], m[0]), 1e-8), 1.0 / max(dot(m[1], m[1]), 1e-8),
                             1.0 / max(dot(m[2], m[2]), 1e-8));
  vNormal = m * (aNormal * inverseSquares);
  vWorld = world.xyz;
  vColor = aColor;
  vEmission = aEmission.rgb;
  gl_Position = uViewProjection * world;
}
)";

// The ambient light follows the normal's height: straight up takes the sky colour, straight down
// the ground colour, sideways an even mix. Fog runs linearly from uFog.x to uFog.y: with 10 and
// 50, a point 30 away is half fogged. Emission is added before the fog, so glowing parts fade with
// distance too.
const char* kWorldFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vColor;
in vec3 vEmission;
uniform vec3 uTowardsSun;
uniform vec3 uSunColor;
uniform vec3 uSkyColor;
uniform vec3 uGroundColor;
uniform vec3 uFogColor;
uniform vec2 uFog;
uniform vec3 uCamera;
out vec4 fragColor;
void main() {
  vec3 n = normalize(vNormal);
  float sun = max(dot(n, uTowardsSun), 0.0);
  vec3 ambient = mix(uGroundColor, uSkyColor, n.y * 0.5 + 0.5);
  vec3 color = vColor.rgb * (ambient + uSunColor * sun) + vEmission;
  float fog = clamp((distance(vWorld, uCamera) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  fragColor = vec4(mix(color, uFogColor, fog), vColor.a);
}
)";

// Particles: camera-facing soft discs.
const char* kParticleVertex = R"(
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec4 aCenterSize;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uCamera;
uniform vec3 uFogColor;
uniform vec2 uFog;
out vec2 vCorner;
out vec4 vColor;
void main() {
  vec3 world = aCenterSize.xyz + (uRight * aCorner.x + uUp * aCorner.y) * aCenterSize.w;
  float fog = clamp((distance(world, uCamera) - uFog.x) / (uFog.y - uFog.x), 0.0, 1.0);
  vCorner = aCorner;
  vColor = vec4(mix(aColor.rgb, uFogColor, fog), aColor.a);
  gl_Position = uViewProjection * vec4(world, 1.0);
}
)";

// The corners lie half a unit from the centre on each axis, so the disc is solid out to 0.25 and
// has faded to nothing at 0.5, where it touches the quad's sides.
const char* kParticleFragment = R"(
in vec2 vCorner;
in vec4 vColor;
out vec4 fragColor;
void main() {
  float edge = 1.0 - smoothstep(0.25, 0.5, length(vCorner));
  fragColor = vec4(vColor.rgb, vColor.a * edge);
}
)";

// The interface: pixels to clip space, coverage from the atlas's one channel.
const char* kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The atlas scales only the alpha; the colour comes wholly from the vertex.
const char* kUiFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
  fragColor = vec4(vColor.rgb, vColor.a * texture(uAtlas, vUv).r);
}
)";

// Returns 0 on failure, with the driver's log in `error` and the shader already deleted, so the
// caller has nothing to free.
GLuint Compile(GLenum kind, const std::string& source, std::string& error) {
  GLuint shader = glCreateShader(kind);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok == 0) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
    error = std::string("a shader does not compile: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

// Returns 0 on failure and leaves no shader or program behind. Both bodies get their version line
// from ShaderSource before they are compiled.
GLuint Link(const char* vertex, const char* fragment, bool gles, std::string& error) {
  GLuint vs = Compile(GL_VERTEX_SHADER, Renderer::ShaderSource(vertex, gles, true), error);
  if (vs == 0) return 0;
  GLuint fs = Compile(GL_FRAGMENT_SHADER, Renderer::ShaderSource(fragment, gles, false), error);
  if (fs == 0) {
    glDeleteShader(vs);
    return 0;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, vs);
  glAttachShader(program, fs);
  glLinkProgram(program);
  // Deleting an attached shader only marks it; GL frees it together with the program, so this can
  // come before the link status is read.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &ok);
  if (ok == 0) {
    char log[2048] = {};
    glGetProgramInfoLog(program, sizeof(log), nullptr, log);
    error = std::string("the shaders do not link: ") + log;
    glDeleteProgram(program);
    return 0;
  }
  return program;
}

// A buffer that grows to what a frame needs and is then reused.
struct StreamBuffer {
  // Generated in Init and deleted by Gl's destructor; this struct does not free it.
  GLuint id = 0;
  size_t capacity = 0;
  // Grows to at least double, so a slowly rising need does not reallocate each frame: from 1000
  // bytes, a need of 1100 gives 2000 and a need of 5000 gives 5000. The buffer keeps its name when
  // it grows, so attribute pointers set earlier still refer to it. It is left bound to `target`.
  void Upload(GLenum target, const void* data, size_t bytes) {
    glBindBuffer(target, id);
    if (bytes > capacity) {
      capacity = std::max(bytes, capacity * 2);
      glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_DYNAMIC_DRAW);
    }
    if (bytes > 0) glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
  }
};

// GL takes offsets into a bound buffer through a pointer parameter, so the number is only dressed
// up as a pointer and never followed.
const void* Offset(size_t bytes) {
  return reinterpret_cast<const void*>(bytes);
}

// Needs the world vertex array bound, with its instance attributes already pointed at the right
// place. The offset is in bytes: the sphere follows the box's 36 indices, so it starts at 36 * 4 =
// 144. No base vertex is added because the indices refer to the whole vertex list.
void DrawShape(const ShapeRange& range, size_t instances) {
  glDrawElementsInstanced(GL_TRIANGLES, range.indexCount, GL_UNSIGNED_INT,
                          Offset(static_cast<size_t>(range.firstIndex) * sizeof(std::uint32_t)),
                          static_cast<GLsizei>(instances));
}

}  // namespace

// Owns every GL object of the renderer. Names stay 0 until Init makes them, and the destructor
// needs the GL context to be current still.
struct Renderer::Gl {
  GLuint world = 0, particles = 0, ui = 0;
  GLuint worldVao = 0, particleVao = 0, uiVao = 0, batchVao = 0;
  GLuint shapeVbo = 0, shapeIbo = 0, cornerVbo = 0;
  StreamBuffer instances, particleInstances, uiVertices, batchVertices, batchIndices;
  GLuint atlas = 0;
  std::array<ShapeRange, kShapeCount> shapes{};
  // Gathers the instances of a frame before the upload; it is a member so that its memory is
  // reused from frame to frame.
  std::vector<ShapeInstance> staging;
  // Uniform locations.
  GLint wViewProjection = -1, wTowardsSun = -1, wSunColor = -1, wSky = -1, wGround = -1, wFogColor = -1,
        wFog = -1, wCamera = -1;
  // A location of -1 is ignored by the glUniform calls, so a uniform the driver has dropped does
  // no harm.
  GLint pViewProjection = -1, pRight = -1, pUp = -1, pCamera = -1, pFogColor = -1, pFog = -1;
  GLint uScreen = -1, uAtlas = -1;

  // GL skips names that are 0, so this also cleans up after an Init that failed half way. The
  // counts passed below must match the arrays: a new buffer or vertex array has to be added to
  // both.
  ~Gl() {
    GLuint buffers[] = {shapeVbo,      shapeIbo,         cornerVbo,      instances.id, particleInstances.id,
                        uiVertices.id, batchVertices.id, batchIndices.id};
    glDeleteBuffers(8, buffers);
    GLuint vaos[] = {worldVao, particleVao, uiVao, batchVao};
    glDeleteVertexArrays(4, vaos);
    glDeleteTextures(1, &atlas);
    glDeleteProgram(world);
    glDeleteProgram(particles);
    glDeleteProgram(ui);
  }

  // Draws a batch of world-space vertices with the world program (bound, with its uniforms).
  void DrawBatch(const Batch& batch) {
    if (batch.indices.empty()) return;
    // Bound before the uploads, because the index buffer binding belongs to the vertex array:
    // otherwise the upload would replace the index buffer of whichever array was bound before.
    glBindVertexArray(batchVao);
    batchVertices.Upload(GL_ARRAY_BUFFER, batch.vertices.data(), batch.vertices.size() * sizeof(BatchVertex));
    batchIndices.Upload(GL_ELEMENT_ARRAY_BUFFER, batch.indices.data(),
                        batch.indices.size() * sizeof(std::uint32_t));
    // The model matrix of every batch vertex is the identity: they are in world space already.
    glVertexAttrib4f(2, 1, 0, 0, 0);
    // This vertex array leaves attributes 2 to 5 disabled, so the shader reads these constants for
    // every vertex. They belong to the context and not to the vertex array, which is why they are
    // set for each batch.
    glVertexAttrib4f(3, 0, 1, 0, 0);
    glVertexAttrib4f(4, 0, 0, 1, 0);
    glVertexAttrib4f(5, 0, 0, 0, 1);
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.indices.size()), GL_UNSIGNED_INT, nullptr);
  }

  // Points the instance attributes at the instances from `first` on.
  void PointInstances(size_t first) const {
    // Shifting the pointers takes the place of a base instance, which GL 3.3 and ES 3.0 do not
    // have: their instanced draws start at instance 0. With first = 5, instance 0 of the draw
    // reads element 5. The world vertex array must be bound, as it is what records the pointers.
    const size_t stride = sizeof(ShapeInstance);
    const size_t base = first * stride;
    // glVertexAttribPointer remembers the buffer bound at the time of the call, so this must come
    // before the pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, instances.id);
    for (GLuint column = 0; column < 4; ++column)
      glVertexAttribPointer(2 + column, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                            Offset(base + column * sizeof(Vec4)));
    glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          Offset(base + offsetof(ShapeInstance, color)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride),
                          Offset(base + offsetof(ShapeInstance, emission)));
  }
};

// The version line has to come before any other code, so the bodies carry none of their own. ES
// fragment shaders have no default precision for floats, hence the line in the ES prefix.
std::string Renderer::ShaderSource(const char* body, bool gles, bool vertex) {
  std::string prefix = gles ? "#version 300 es\nprecision highp float;\n" : "#version 330 core\n";
  if (gles && !vertex) prefix += "precision mediump sampler2D;\n";
  return prefix + body;
}

Renderer::Renderer() = default;

// Defined below Gl because destroying the owned Gl needs its full definition.
Renderer::~Renderer() = default;

// Needs a current GL context. A shader that fails to build returns false with the reason in
// `error`; a font that fails to load only logs a warning.
bool Renderer::Init(const RendererOptions& options, std::string& error) {
  // Built in a local and moved into gl_ at the end, so an early return frees the half-made objects
  // and leaves gl_ as it was.
  auto gl = std::make_unique<Gl>();
  gl->world = Link(kWorldVertex, kWorldFragment, options.glesShaders, error);
  if (gl->world == 0) return false;
  gl->particles = Link(kParticleVertex, kParticleFragment, options.glesShaders, error);
  if (gl->particles == 0) return false;
  gl->ui = Link(kUiVertex, kUiFragment, options.glesShaders, error);
  if (gl->ui == 0) return false;

  auto loc = [](GLuint program, const char* name) { return glGetUniformLocation(program, name); };
  gl->wViewProjection = loc(gl->world, "uViewProjection");
  gl->wTowardsSun = loc(gl->world, "uTowardsSun");
  gl->wSunColor = loc(gl->world, "uSunColor");
  gl->wSky = loc(gl->world, "uSkyColor");
  gl->wGround = loc(gl->world, "uGroundColor");
  gl->wFogColor = loc(gl->world, "uFogColor");
  gl->wFog = loc(gl->world, "uFog");
  gl->wCamera = loc(gl->world, "uCamera");
  gl->pViewProjection = loc(gl->particles, "uViewProjection");
  gl->pRight = loc(gl->particles, "uRight");
  gl->pUp = loc(gl->particles, "uUp");
  gl->pCamera = loc(gl->particles, "uCamera");
  gl->pFogColor = loc(gl->particles, "uFogColor");
  gl->pFog = loc(gl->particles, "uFog");
  gl->uScreen = loc(gl->ui, "uScreen");
  gl->uAtlas = loc(gl->ui, "uAtlas");

  // The shapes, uploaded once.
  const ShapeMeshes& shapes = SharedShapeMeshes();
  // The ranges are copied, since drawing needs them each frame while the vertices and indices are
  // only needed for the upload.
  gl->shapes = shapes.ranges;
  glGenVertexArrays(1, &gl->worldVao);
  // From here on the vertex array records the index buffer and the attribute setup, so drawing
  // later needs only this one bind.
  glBindVertexArray(gl->worldVao);
  glGenBuffers(1, &gl->shapeVbo);
  glBindBuffer(GL_ARRAY_BUFFER, gl->shapeVbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shapes.vertices.size() * sizeof(MeshVertex)),
               shapes.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &gl->shapeIbo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl->shapeIbo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(shapes.indices.size() * sizeof(std::uint32_t)), shapes.indices.data(),
               GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), Offset(offsetof(MeshVertex, normal)));
  glGenBuffers(1, &gl->instances.id);
  gl->instances.Upload(GL_ARRAY_BUFFER, nullptr, 1024 * sizeof(ShapeInstance));
  // A divisor of 1 moves these attributes on once per instance; attributes 0 and 1 keep moving per
  // vertex. The numbers match the locations in the world vertex shader.
  for (GLuint a = 2; a <= 7; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  gl->PointInstances(0);

  // Batches: world-space vertices with their colours, the instance matrix left constant.
  glGenVertexArrays(1, &gl->batchVao);
  glBindVertexArray(gl->batchVao);
  glGenBuffers(1, &gl->batchVertices.id);
  gl->batchVertices.Upload(GL_ARRAY_BUFFER, nullptr, 16384 * sizeof(BatchVertex));
  glGenBuffers(1, &gl->batchIndices.id);
  gl->batchIndices.Upload(GL_ELEMENT_ARRAY_BUFFER, nullptr, 32768 * sizeof(std::uint32_t));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                        Offset(offsetof(BatchVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), Offset(offsetof(BatchVertex, normal)));
  // Colour and emission use the same locations as in the instance layout but without a divisor, so
  // one world program serves both instances and batches.
  glEnableVertexAttribArray(6);
  glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex), Offset(offsetof(BatchVertex, color)));
  glEnableVertexAttribArray(7);
  glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, sizeof(BatchVertex),
                        Offset(offsetof(BatchVertex, emission)));

  // Particles: one quad of corners, instanced.
  const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
  // The six corners are two triangles forming a square one unit wide, so the size in aCenterSize.w
  // is the full width of a particle.
  glGenVertexArrays(1, &gl->particleVao);
  glBindVertexArray(gl->particleVao);
  glGenBuffers(1, &gl->cornerVbo);
  glBindBuffer(GL_ARRAY_BUFFER, gl->cornerVbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof(corners), corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 2 * sizeof(float), Offset(0));
  glGenBuffers(1, &gl->particleInstances.id);
  gl->particleInstances.Upload(GL_ARRAY_BUFFER, nullptr, 1024 * sizeof(ParticleInstance));
  glEnableVertexAttribArray(1);
  // The two attributes are read at fixed places: ParticleInstance must begin with four floats for
  // centre and size, followed directly by four for the colour.
  glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(0));
  glVertexAttribDivisor(1, 1);
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(ParticleInstance), Offset(sizeof(Vec4)));
  glVertexAttribDivisor(2, 1);

  // The interface.
  glGenVertexArrays(1, &gl->uiVao);
  glBindVertexArray(gl->uiVao);
  glGenBuffers(1, &gl->uiVertices.id);
  gl->uiVertices.Upload(GL_ARRAY_BUFFER, nullptr, 6 * 1024 * sizeof(UiVertex));
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, uv)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), Offset(offsetof(UiVertex, color)));
  // Unbound so that later index buffer binds or attribute calls do not alter the interface's
  // setup.
  glBindVertexArray(0);

  // Kept even when loading fails, so the code below can ask for its pixels without a null check;
  // an empty pixel list then means there is no font.
  font_ = std::make_unique<FontAtlas>();
  std::string fontError;
  if (!font_->Load(options.fontPath, fontError)) {
    // Texts are left out; shapes, images and sprites still draw.
    Log::Main().Warning("renderer: " + fontError + "; texts are not drawn");
  }
  spriteDir_ = options.spriteDir;
  glGenTextures(1, &gl->atlas);
  glBindTexture(GL_TEXTURE_2D, gl->atlas);
  // The default minifying filter expects mipmaps, and without them the texture would be
  // incomplete. Clamping keeps the filter from mixing in texels of the opposite edge.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

  gl->staging.reserve(1024);
  // Must come before UploadAtlas, which reaches the texture through gl_.
  gl_ = std::move(gl);
  UploadAtlas();
  return true;
}

void Renderer::UploadAtlas() {
  glBindTexture(GL_TEXTURE_2D, gl_->atlas);
  // The rows are packed one byte per pixel. With GL's default alignment of 4, a width of 510 would
  // be read as if each row took 512 bytes, and the picture would slant.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (!font_->Pixels().empty()) {
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, font_->Width(), font_->Height(), 0, GL_RED, GL_UNSIGNED_BYTE,
                 font_->Pixels().data());
  } else {
    // A single full texel gives coverage 1 at any coordinate, so interface quads keep their own
    // colour and alpha.
    const std::uint8_t white = 255;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &white);
  }
}

// Once, before the first frame is drawn: the sprites are rasterised into the atlas, which
// is uploaded again.
void Renderer::LoadSprites(Engine& engine) {
  // Set before anything can return early, so a search that finds no sprites is not repeated every
  // frame.
  spritesLoaded_ = true;
  // A folder given in the options wins over the engine's library. Without one, the library service
  // is used, and failing that the sprites folder under the content directory is loaded into `own`.
  const SpriteLibrary* library = spriteDir_.empty() ? engine.Service<SpriteLibrary>() : nullptr;
  SpriteLibrary own;
  if (library == nullptr) {
    std::string dir = spriteDir_;
    if (const auto* content = engine.Service<ContentLibrary>(); dir.empty() && content != nullptr)
      dir = content->ContentDir() + "/sprites";
    if (!dir.empty()) own.LoadFolder(dir);
    library = &own;
  }
  if (library->Sprites().empty() || font_->Pixels().empty()) return;
  font_->AddSprites(*library);
  // The texture is specified afresh with the atlas's current width and height, so it need not have
  // kept its size.
  UploadAtlas();
}

void Renderer::SetViewport(int width, int height) {
  // At least 1 each way, because the interface shader divides by the screen size and a minimised
  // window may report 0.
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
}

// `seconds` is a moment on the engine's unscaled clock, not a length of time: with 12, the hint
// shows until that clock reaches 12.
void Renderer::SetHint(std::string hint, double seconds) {
  hint_ = std::move(hint);
  hintUntil_ = seconds;
}

void Renderer::OnRender(Engine& engine) {
  if (!gl_) return;
  // Left until the first frame because finding the sprites needs the engine's services, which Init
  // is not given.
  if (!spritesLoaded_) LoadSprites(engine);
  const Camera* camera = Camera::Main(engine);
  list_.Gather(engine, camera, engine.DeltaTime(), font_->Pixels().empty() ? nullptr : font_.get());
  const float w = static_cast<float>(width_), h = static_cast<float>(height_);
  // Overlay text grows with the window but not below 14: a height of 1080 gives 22.5, while 480
  // would give 10 and is raised to 14.
  const float small = std::max(14.0f, h / 48.0f);
  if (showStats_) {
    // The draw count shown is that of the previous frame, since this text has to be in the list
    // before the current frame is submitted.
    const DrawStats& s = list_.Stats();
    char line[256];
    std::snprintf(
        line, sizeof(line),
        "%.2f ms (%.0f fps)  meshes %d  figures %d  culled %d  instances %d  particles %d  ui %d  draws %d",
        frameMs_, frameMs_ > 0 ? 1000.0 / frameMs_ : 0.0, s.meshes, s.figures, s.culled, s.instances,
        s.particles, s.uiQuads, lastDraws_);
    list_.AddOverlayText(line, small, {8, 0, w - 16, h - 8}, TextAlignment::UpperLeft, {1, 1, 1, 1},
                         {0, 0, 0, 0.55f});
  }
  if (!hint_.empty() && engine.GetTime().unscaledTime < hintUntil_)
    list_.AddOverlayText(hint_, small, {8, 8, w - 16, h - 16}, TextAlignment::LowerCenter, {1, 1, 1, 0.9f},
                         {0, 0, 0, 0.45f});
  Submit(list_);
}

// Without a camera only the clear and the interface remain, so menus still show. The upload has to
// come before both passes that draw instances, and the opaque count tells the later one where its
// part of the buffer starts.
void Renderer::Submit(DrawList& list) {
  ClearFrame(list.GetLighting());
  int draws = 0;
  if (list.HasCamera()) {
    UseWorldProgram(list);
    draws += DrawFigures(list);
    const size_t opaqueCount = UploadInstances(list);
    draws += DrawOpaque(list);
    draws += DrawShadowsAndSeeThrough(list, opaqueCount);
    draws += DrawParticles(list);
  }
  draws += DrawInterface(list);
  glBindVertexArray(0);
  // The blended passes switch depth writes off; they are switched on again for whatever draws
  // next.
  glDepthMask(GL_TRUE);
  lastDraws_ = draws;
  list.SetDrawCalls(draws);
}

void Renderer::ClearFrame(const Lighting& light) {
  glViewport(0, 0, width_, height_);
  glDisable(GL_SCISSOR_TEST);
  // glClear obeys the depth mask and the scissor box, so both are reset first; with the mask off,
  // the old depths would survive the clear.
  glDepthMask(GL_TRUE);
  glClearColor(light.background.x, light.background.y, light.background.z, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Depth tested, back faces culled, no blending, the camera and the light set.
void Renderer::UseWorldProgram(const DrawList& list) {
  Gl& gl = *gl_;
  const Lighting& light = list.GetLighting();
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CW);  // the shapes are wound clockwise as seen from outside
  glDisable(GL_BLEND);

  glUseProgram(gl.world);
  glUniformMatrix4fv(gl.wViewProjection, 1, GL_FALSE, &list.viewProjection[0][0]);
  // The vectors are passed by the address of their first component, which relies on x, y and z
  // lying next to each other. The shader does not normalise this one, so it must have unit length
  // for the sunlight to come out right.
  glUniform3fv(gl.wTowardsSun, 1, &light.towardsSun.x);
  glUniform3fv(gl.wSunColor, 1, &light.sunColor.x);
  glUniform3fv(gl.wSky, 1, &light.skyColor.x);
  glUniform3fv(gl.wGround, 1, &light.groundColor.x);
  glUniform3fv(gl.wFogColor, 1, &light.fogColor.x);
  glUniform2f(gl.wFog, light.fogStart, light.fogEnd);
  glUniform3fv(gl.wCamera, 1, &list.cameraPosition.x);
}

// The figures first: they stand in front of the ground and the walls, whose hidden pixels
// the depth test then skips.
int Renderer::DrawFigures(const DrawList& list) {
  if (list.Figures().indices.empty()) return 0;
  // Uses the world program and state set just before by UseWorldProgram.
  gl_->DrawBatch(list.Figures());
  return 1;
}

// The opaque instances, then the see-through ones, all in one upload; the number of opaque ones.
size_t Renderer::UploadInstances(const DrawList& list) {
  Gl& gl = *gl_;
  glBindVertexArray(gl.worldVao);
  gl.staging.clear();
  // The batches are joined in the order of the shapes. With 3 boxes, 2 spheres and 1 see-through
  // instance, the boxes start at 0, the spheres at 3 and the see-through one at 5, and 5 is
  // returned.
  for (const auto& batch : list.Opaque()) gl.staging.insert(gl.staging.end(), batch.begin(), batch.end());
  const size_t opaqueCount = gl.staging.size();
  for (const SeeThroughInstance& s : list.SeeThrough()) gl.staging.push_back(s.instance);
  gl.instances.Upload(GL_ARRAY_BUFFER, gl.staging.data(), gl.staging.size() * sizeof(ShapeInstance));
  return opaqueCount;
}

// One call per shape.
int Renderer::DrawOpaque(const DrawList& list) {
  Gl& gl = *gl_;
  int draws = 0;
  size_t first = 0;
  // Must go through the shapes in the same order as UploadInstances, because `first` is just the
  // sum of the counts so far. An empty shape adds nothing and costs no call.
  for (int shape = 0; shape < kShapeCount; ++shape) {
    const size_t n = list.Opaque()[static_cast<size_t>(shape)].size();
    if (n == 0) continue;
    const ShapeRange& range = gl.shapes[static_cast<size_t>(shape)];
    gl.PointInstances(first);
    DrawShape(range, n);
    ++draws;
    first += n;
  }
  return draws;
}

// Shadows on the ground, then see-through instances back to front, in runs of one shape.
int Renderer::DrawShadowsAndSeeThrough(const DrawList& list, size_t opaqueCount) {
  Gl& gl = *gl_;
  int draws = 0;
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Depth is still tested, so solid things hide these, but not written, so overlapping see-through
  // surfaces do not cut holes in each other.
  glDepthMask(GL_FALSE);
  if (!list.Shadows().indices.empty()) {
    gl.DrawBatch(list.Shadows());
    ++draws;
  }
  if (!list.SeeThrough().empty()) {
    // DrawBatch has bound its own vertex array, so the one with the shapes must be bound again.
    glBindVertexArray(gl.worldVao);
    const auto& see = list.SeeThrough();
    size_t i = 0;
    // Only neighbours of the same shape are joined, since gathering all of one shape would break
    // the back to front order. Box, box, sphere, box takes three draws, starting at opaqueCount +
    // 0, + 2 and + 3.
    while (i < see.size()) {
      size_t j = i + 1;
      while (j < see.size() && see[j].shape == see[i].shape) ++j;
      const ShapeRange& range = gl.shapes[static_cast<size_t>(see[i].shape)];
      gl.PointInstances(opaqueCount + i);
      DrawShape(range, j - i);
      ++draws;
      i = j;
    }
  }
  return draws;
}

// Camera-facing quads, blended, in one instanced call.
int Renderer::DrawParticles(const DrawList& list) {
  if (list.Particles().empty()) return 0;
  Gl& gl = *gl_;
  const Lighting& light = list.GetLighting();
  // Blending and the depth mask are set again here so that this pass does not lean on the one
  // before; the depth test stays on from UseWorldProgram.
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glUseProgram(gl.particles);
  glUniformMatrix4fv(gl.pViewProjection, 1, GL_FALSE, &list.viewProjection[0][0]);
  glUniform3fv(gl.pRight, 1, &list.cameraRight.x);
  glUniform3fv(gl.pUp, 1, &list.cameraUp.x);
  glUniform3fv(gl.pCamera, 1, &list.cameraPosition.x);
  glUniform3fv(gl.pFogColor, 1, &light.fogColor.x);
  glUniform2f(gl.pFog, light.fogStart, light.fogEnd);
  glBindVertexArray(gl.particleVao);
  gl.particleInstances.Upload(GL_ARRAY_BUFFER, list.Particles().data(),
                              list.Particles().size() * sizeof(ParticleInstance));
  // Six corners for each particle; the centre, size and colour move on once per instance.
  glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(list.Particles().size()));
  return 1;
}

// The interface canvases over everything, from the atlas, in one call.
int Renderer::DrawInterface(const DrawList& list) {
  if (list.Ui().empty()) return 0;
  Gl& gl = *gl_;
  // With no depth test the order in the list decides what covers what: later triangles are drawn
  // over earlier ones.
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glUseProgram(gl.ui);
  // The shader maps pixels to clip space with y upwards, so (0, 0) is the lower left corner; at
  // 1280 x 720, the pixel (640, 360) lands in the centre.
  glUniform2f(gl.uScreen, static_cast<float>(width_), static_cast<float>(height_));
  // The sampler's 0 means texture unit 0, the one made active on the next line.
  glUniform1i(gl.uAtlas, 0);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, gl.atlas);
  glBindVertexArray(gl.uiVao);
  gl.uiVertices.Upload(GL_ARRAY_BUFFER, list.Ui().data(), list.Ui().size() * sizeof(UiVertex));
  glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(list.Ui().size()));
  return 1;
}

}  // namespace engine
