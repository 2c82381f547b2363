// Writes ".anm" complex-animation files from a plain description. The field
// ids and encodings are kept here, apart from the reader's tables, so that a
// wrong id or type on either side shows in the tests that read the result.
// Tests make their fixtures with it; asset generators can ship with it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace anm_writer {

// Which record carries a key's value: field 2 (float), 9 or 11 (one byte),
// 10 (16-bit signed), or none (the key keeps its default).
enum class ValueForm { Float, Byte, Short, ByteAlt, None };
// Which records carry the handle values: 5/7 (float), 12/15 or 13/16 (16-bit
// signed), 14/17 (float).
enum class HandleForm { Float, Short, ShortAlt, FloatAlt };

struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    float tu = 0.0f;
    float tv = 0.0f;
};

struct Triangle {
    std::uint16_t v0 = 0;
    std::uint16_t v1 = 0;
    std::uint16_t v2 = 0;
};

struct Key {
    float t = 0.0f;
    // As stored: degrees for angles, 0..255 for alpha and colours.
    float value = 0.0f;
    ValueForm valueForm = ValueForm::Float;
    std::uint8_t interpolation = 0;
    // Written only when set.
    std::optional<std::array<float, 4>> handles; // bm_t, bm_v, fm_t, fm_v
    HandleForm handleForm = HandleForm::Float;
    std::string tag;
    std::string text; // keys of text lines
    std::optional<std::array<std::int16_t, 4>> crop;
    std::vector<Vertex> vertices; // written when not empty
};

struct Line {
    std::uint8_t param = 14;
    bool loop = false;
    std::uint16_t loopFrame = 0;
    std::vector<Key> keys;
    std::vector<Triangle> triangles; // written when not empty
    // Writes the code after the keys, so the reader makes plain keys.
    bool codeAfterKeys = false;
};

struct Track {
    std::uint16_t objectId = 0;
    std::vector<Line> lines;
};

struct Function {
    std::string name;
    bool loop = false;
    std::vector<Track> tracks;
};

// Colours and alphas 0..255.
struct Text {
    std::uint8_t fontIndex = 0;
    std::uint8_t fontSize = 0;
    std::uint8_t fontType = 0;
    std::int32_t format = 0; // bits 0-1 horizontal align, bits 2-3 vertical align
    std::array<std::uint8_t, 3> color{255, 255, 255};
    bool outline = false;
    std::array<std::uint8_t, 4> outlineColor{255, 255, 255, 255};
    std::uint8_t outlineSize = 1;
    bool shadow = false;
    std::array<std::uint8_t, 4> shadowColor{255, 255, 255, 255};
    std::uint8_t shadowX = 0;
    std::uint8_t shadowY = 0;
    std::int16_t offsetX = 0;
    std::int16_t offsetY = 0;
    std::int16_t maxWidth = 0;
    // Fields 8 to 10, which the program reads and does not use.
    bool writeUnused = false;
};

// A curve of an emitter: (t, v) points without handles.
struct Curve {
    float delta = 0.0f;
    bool loop = false;
    std::vector<std::pair<float, float>> points;
};

struct Emitter {
    std::uint16_t index = 0;
    std::uint8_t posMode = 0;
    std::uint8_t level = 0;
    std::uint16_t res = 0xFFFF; // id in the resource group
    std::uint16_t frameIndex = 0;
    float lifetime = 1.0f;
    bool playing = true;
    bool loop = false;
    float preprocessTime = 0.0f;
    std::uint8_t blendMode = 0;
    // By the curve's name ("pos_x", "part_count", "alpha", ...).
    std::map<std::string, Curve> curves;
};

// A curve-driven particle system as embedded in an animation.
struct ParticleSystem {
    std::string name;
    std::string version = "1.3";
    bool free = false;
    std::vector<std::pair<std::uint16_t, std::string>> resources; // its own group; none when empty
    std::vector<Emitter> emitters;
};

// The tagged records of an object's particle data; each is written when set.
struct ParticleData {
    std::optional<std::int16_t> frameIndex;
    std::optional<std::uint8_t> free;
    std::optional<std::uint8_t> processLoop;
    std::optional<ParticleSystem> system;
};

struct Object {
    std::uint16_t id = 0;
    float drawOffsetX = 0.0f;
    float drawOffsetY = 0.0f;
    std::uint8_t blendMode = 0;
    float posX = 0.0f;
    float posY = 0.0f;
    float posZ = 0.0f;
    std::string animTag;
    std::optional<std::uint16_t> resourceId;
    std::uint16_t frame = 0;
    bool subFunc = false;
    bool sbfLoop = false;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> depends; // code, flag
    std::optional<ParticleData> particles;
    std::vector<Object> children;
    std::optional<Text> text;
    std::string resTag;
    float blur = 0.0f;
    bool grayscale = false;
    bool cropInit = false;
    std::array<std::int16_t, 4> crop{0, 0, 0, 0};
    std::string blurTag;
    std::string grayscaleTag;
    std::string textWidthTag;
    std::string textHeightTag;
};

struct Animation {
    bool calc = false;
    std::optional<std::vector<std::pair<std::uint16_t, std::string>>> resources;
    std::vector<Object> objects;
    std::vector<Function> functions;
    std::map<std::string, std::uint8_t> fonts; // written when not empty
};

struct Output {
    std::vector<std::uint8_t> bytes;
    // Lengths at which a cut ends inside a value: reading such a prefix must fail.
    std::set<std::size_t> failingCuts;
};

// The whole file: header flag, type string "complex" and the object stream.
Output WriteAnm(const Animation& animation);
// The object stream of a particle system alone, as an animation embeds it
// (no file header).
std::vector<std::uint8_t> WriteParticleSystem(const ParticleSystem& system);

} // namespace anm_writer
