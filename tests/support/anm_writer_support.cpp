/*
 * Turns an Animation description into the bytes of a binary object stream. WriteAnm writes the
 * header and the root fields and hands nested parts to functions of their own: from functions
 * through tracks to lines and keys, and from objects to their children, text and particles. They
 * all append to the same ObjectStreamWriter, so the order of the calls is the order of the bytes.
 * An object is a run of records that start with a field id, closed by End; only particle data uses
 * tags and a closing 0 instead.
 */
#include "support/anm_writer_support.h"

#include "support/object_stream_writer_support.h"

namespace anm_writer {

namespace {

// Type codes of the stream.
enum : int { kU8 = 1, kI16 = 3, kU16 = 4, kI32 = 5, kFloat = 7 };

// Curve field ids of an emitter.
const std::map<std::string, std::uint8_t>& CurveIds()
{
    static const std::map<std::string, std::uint8_t> s_ids = {
        {"pos_x", 31},          {"pos_y", 32},          {"emitter_speed_x", 33}, {"emitter_speed_y", 34},
        {"emitter_acceleration_x", 35}, {"emitter_acceleration_y", 36}, {"emitter_direction", 37},
        {"emitter_torsion", 38}, {"scope_x", 39},       {"scope_y", 40},         {"direction", 41},
        {"spread", 42},         {"part_count", 43},     {"part_lifetime", 44},   {"torsion", 45},
        {"delay", 46},          {"speed_x", 51},        {"speed_y", 52},         {"acceleration_x", 53},
        {"acceleration_y", 54}, {"gravity", 55},        {"scale_x", 56},         {"scale_y", 57},
        {"angle", 58},          {"rotate_speed", 59},   {"alpha", 60},           {"color_r", 61},
        {"color_g", 62},        {"color_b", 63},
    };
    return s_ids;
}

// Records of the object being written; every scalar record is one atom.
class Stream {
public:
    explicit Stream(ObjectStreamWriter& writer) : m_w(writer) {}

    // A double holds every value of the five encodings exactly, so one parameter serves them all
    // and code picks the encoding. The value must fit the chosen type; the integer forms cut off a
    // fraction, so 200.7 as kU8 is stored as 200.
    void Scalar(std::uint8_t id, int code, double value)
    {
        m_w.BeginAtom().Field(id);
        switch (code) {
        case kU8: m_w.U8(static_cast<std::uint8_t>(value)); break;
        case kI16: m_w.I16(static_cast<std::int16_t>(value)); break;
        case kU16: m_w.U16(static_cast<std::uint16_t>(value)); break;
        case kI32: m_w.I32(static_cast<std::int32_t>(value)); break;
        default: m_w.Float(static_cast<float>(value)); break;
        }
        m_w.EndAtom();
    }
    void Flag(std::uint8_t id, bool value) { Scalar(id, kU8, value ? 1 : 0); }
    // Empty strings cannot be stored: the field is left out.
    void String(std::uint8_t id, const std::string& value)
    {
        if (!value.empty())
            m_w.BeginAtom().Field(id).Str(value).EndAtom();
    }
    // An array of sub-objects: the id and the count; the elements follow.
    void Array(std::uint8_t id, std::size_t count, int widthCode)
    {
        // The caller owes exactly count elements after this, each closed by its own End. The loops
        // below keep to that by taking the count from the same container they walk.
        m_w.BeginAtom().Field(id).Count(static_cast<std::int64_t>(count), widthCode).EndAtom();
    }
    // Writes the id alone, outside an atom, since the records that follow are atoms of their own.
    // Closing the sub-object is left to the caller.
    void Object(std::uint8_t id) { m_w.Field(id); }
    void End() { m_w.End(); }
    ObjectStreamWriter& Raw() { return m_w; }

private:
    ObjectStreamWriter& m_w;
};

// Serves both the animation (id 3) and an embedded particle system (id 5). One entry {7, "a"}
// gives the group id, array 1 with count 1, field 1 = 7, field 2 = "a", an End for the entry and
// an End for the group. An entry with an empty string keeps its id and loses field 2.
void WriteResourceGroup(Stream& s, std::uint8_t id, const std::vector<std::pair<std::uint16_t, std::string>>& entries)
{
    s.Object(id);
    s.Array(1, entries.size(), 2);
    for (const auto& entry : entries) {
        s.Scalar(1, kU16, entry.first);
        s.String(2, entry.second);
        s.End();
    }
    s.End();
}

void WriteEmitter(Stream& s, const Emitter& emitter)
{
    s.Scalar(1, kU16, emitter.index);
    s.Scalar(2, kU8, emitter.posMode);
    s.Scalar(3, kU8, emitter.level);
    s.Scalar(4, kU16, emitter.res);
    s.Scalar(5, kU16, emitter.frameIndex);
    s.Scalar(6, kFloat, emitter.lifetime);
    s.Flag(7, emitter.playing);
    s.Flag(8, emitter.loop);
    s.Scalar(9, kFloat, emitter.preprocessTime);
    s.Scalar(10, kU8, emitter.blendMode);
    // The map is walked in name order, not id order: alpha (60) goes out before pos_x (31).
    for (const auto& named : emitter.curves) {
        const auto it = CurveIds().find(named.first);
        // A name missing from the table is skipped without an error, so a misspelt curve is simply
        // absent from the output.
        if (it == CurveIds().end())
            continue;
        const Curve& curve = named.second;
        s.Object(it->second);
        s.Scalar(1, kFloat, curve.delta);
        s.Flag(2, curve.loop);
        s.Array(3, curve.points.size(), 1);
        for (const auto& point : curve.points) {
            s.Scalar(1, kFloat, point.first);
            s.Scalar(2, kFloat, point.second);
            s.End();
        }
        s.End();
    }
    s.End();
}

// Writes no opening id, because its two callers differ there: WriteParticleData puts tag 11 in
// front, WriteParticleSystem starts the stream with these fields directly. The End at the bottom
// closes the system in both cases.
void WriteSystemFields(Stream& s, const ParticleSystem& system)
{
    s.String(1, system.name);
    s.String(3, system.version);
    s.Flag(4, system.free);
    if (!system.resources.empty())
        WriteResourceGroup(s, 5, system.resources);
    s.Array(6, system.emitters.size(), 1);
    for (const Emitter& emitter : system.emitters)
        WriteEmitter(s, emitter);
    s.End();
}

// Tagged records, each tag with its payload one atom, closed by a 0 tag.
void WriteParticleData(Stream& s, const ParticleData& data)
{
    ObjectStreamWriter& w = s.Raw();
    if (data.frameIndex)
        w.BeginAtom().U8(1).I16(*data.frameIndex).EndAtom();
    if (data.free)
        w.BeginAtom().U8(2).U8(*data.free).EndAtom();
    if (data.processLoop)
        w.BeginAtom().U8(3).U8(*data.processLoop).EndAtom();
    if (data.system) {
        // Unlike the tags above, this one shares no atom with its payload: the system is a whole
        // object made of many records.
        w.U8(11);
        WriteSystemFields(s, *data.system);
    }
    // Ends the tag list and with it the sub-object that WriteObject opened as field 14, so no End
    // follows there. With nothing set, this 0 is the entire particle data.
    w.U8(0);
}

void WriteText(Stream& s, const Text& text)
{
    s.Scalar(1, kU8, text.fontIndex);
    s.Scalar(2, kU8, text.fontSize);
    s.Scalar(3, kU8, text.fontType);
    s.Scalar(4, kI32, text.format);
    // The id runs with the index: the colour fills fields 5 to 7, and in the same way the outline
    // colour fills 12 to 15 and the shadow colour 18 to 21.
    for (int i = 0; i < 3; ++i)
        s.Scalar(static_cast<std::uint8_t>(5 + i), kU8, text.color[static_cast<std::size_t>(i)]);
    if (text.writeUnused) {
        s.Scalar(8, kI16, 7);
        s.Scalar(9, kI16, -7);
        s.Scalar(10, kFloat, 1.5);
    }
    s.Flag(11, text.outline);
    for (int i = 0; i < 4; ++i)
        s.Scalar(static_cast<std::uint8_t>(12 + i), kU8, text.outlineColor[static_cast<std::size_t>(i)]);
    s.Scalar(16, kU8, text.outlineSize);
    s.Flag(17, text.shadow);
    for (int i = 0; i < 4; ++i)
        s.Scalar(static_cast<std::uint8_t>(18 + i), kU8, text.shadowColor[static_cast<std::size_t>(i)]);
    s.Scalar(22, kU8, text.shadowX);
    s.Scalar(23, kU8, text.shadowY);
    s.Scalar(31, kI16, text.offsetX);
    s.Scalar(32, kI16, text.offsetY);
    s.Scalar(33, kI16, text.maxWidth);
    s.End();
}

void WriteObject(Stream& s, const Object& object)
{
    s.Scalar(1, kU16, object.id);
    s.Scalar(2, kFloat, object.drawOffsetX);
    s.Scalar(3, kFloat, object.drawOffsetY);
    s.Scalar(4, kU8, object.blendMode);
    s.Scalar(5, kFloat, object.posX);
    s.Scalar(6, kFloat, object.posY);
    s.Scalar(7, kFloat, object.posZ);
    s.String(8, object.animTag);
    // Only an unset id leaves field 9 out; a resource id of 0 is a value like any other and is
    // written.
    if (object.resourceId)
        s.Scalar(9, kU16, *object.resourceId);
    s.Scalar(10, kU16, object.frame);
    s.Flag(11, object.subFunc);
    s.Flag(12, object.sbfLoop);
    if (!object.depends.empty()) {
        s.Array(13, object.depends.size(), 1);
        for (const auto& depend : object.depends) {
            s.Scalar(1, kU8, depend.first);
            s.Scalar(2, kU8, depend.second);
            s.End();
        }
    }
    if (object.particles) {
        s.Object(14);
        WriteParticleData(s, *object.particles);
    }
    // Children are complete objects nested to any depth. Each closes itself, so the fields after
    // this block belong to the parent again.
    if (!object.children.empty()) {
        s.Array(15, object.children.size(), 2);
        for (const Object& child : object.children)
            WriteObject(s, child);
    }
    if (object.text) {
        s.Object(16);
        WriteText(s, *object.text);
    }
    s.String(17, object.resTag);
    s.Scalar(18, kFloat, object.blur);
    s.Flag(19, object.grayscale);
    s.Flag(21, object.cropInit);
    for (int i = 0; i < 4; ++i)
        s.Scalar(static_cast<std::uint8_t>(22 + i), kI16, object.crop[static_cast<std::size_t>(i)]);
    s.String(31, object.blurTag);
    s.String(32, object.grayscaleTag);
    s.String(33, object.textWidthTag);
    s.String(34, object.textHeightTag);
    s.End();
}

void WriteKey(Stream& s, const Key& key, bool bTextLine)
{
    s.Scalar(1, kFloat, key.t);
    // Keys of text lines have a short form: time, interpolation, tag and text. A value, handles,
    // vertices or crop set on such a key are not written.
    if (bTextLine) {
        s.Scalar(3, kU8, key.interpolation);
        s.String(18, key.tag);
        s.String(19, key.text);
        s.End();
        return;
    }
    switch (key.valueForm) {
    case ValueForm::Float: s.Scalar(2, kFloat, key.value); break;
    case ValueForm::Byte: s.Scalar(9, kU8, key.value); break;
    case ValueForm::Short: s.Scalar(10, kI16, key.value); break;
    case ValueForm::ByteAlt: s.Scalar(11, kU8, key.value); break;
    case ValueForm::None: break;
    }
    s.Scalar(3, kU8, key.interpolation);
    if (key.handles) {
        // The order is bm_t, bm_v, fm_t, fm_v. The two times are floats in fields 4 and 6 whatever
        // the form; only the two values move. With ShortAlt, {-0.5, 5, 0.5, 7} gives 4 = -0.5, 6 =
        // 0.5, 13 = 5 and 16 = 7.
        const std::array<float, 4>& h = *key.handles;
        s.Scalar(4, kFloat, h[0]);
        s.Scalar(6, kFloat, h[2]);
        switch (key.handleForm) {
        case HandleForm::Float: s.Scalar(5, kFloat, h[1]); s.Scalar(7, kFloat, h[3]); break;
        case HandleForm::Short: s.Scalar(12, kI16, h[1]); s.Scalar(15, kI16, h[3]); break;
        case HandleForm::ShortAlt: s.Scalar(13, kI16, h[1]); s.Scalar(16, kI16, h[3]); break;
        case HandleForm::FloatAlt: s.Scalar(14, kFloat, h[1]); s.Scalar(17, kFloat, h[3]); break;
        }
    }
    if (!key.vertices.empty()) {
        s.Array(8, key.vertices.size(), 2);
        for (const Vertex& vertex : key.vertices) {
            s.Scalar(1, kFloat, vertex.x);
            s.Scalar(2, kFloat, vertex.y);
            s.Scalar(3, kFloat, vertex.tu);
            s.Scalar(4, kFloat, vertex.tv);
            s.End();
        }
    }
    s.String(18, key.tag);
    if (key.crop) {
        // The flag and the four crop values in 22 to 25 go together: a key without a crop has none
        // of the five fields.
        s.Flag(21, true);
        for (int i = 0; i < 4; ++i)
            s.Scalar(static_cast<std::uint8_t>(22 + i), kI16, (*key.crop)[static_cast<std::size_t>(i)]);
    }
    s.End();
}

void WriteLine(Stream& s, const Line& line)
{
    // The code is written exactly once, here or after the keys and triangles, as codeAfterKeys
    // decides.
    if (!line.codeAfterKeys)
        s.Scalar(1, kU8, line.param);
    s.Flag(2, line.loop);
    s.Scalar(3, kU16, line.loopFrame);
    s.Array(4, line.keys.size(), 2);
    // The reader makes the keys for the code it has seen so far.
    const bool bTextKeys = line.param == 21 && !line.codeAfterKeys;
    // A line with code 21 written late gets plain keys, because no code precedes them in the
    // stream; their text is then left out.
    for (const Key& key : line.keys)
        WriteKey(s, key, bTextKeys);
    if (!line.triangles.empty()) {
        s.Array(5, line.triangles.size(), 2);
        for (const Triangle& triangle : line.triangles) {
            s.Scalar(1, kU16, triangle.v0);
            s.Scalar(2, kU16, triangle.v1);
            s.Scalar(3, kU16, triangle.v2);
            s.End();
        }
    }
    if (line.codeAfterKeys)
        s.Scalar(1, kU8, line.param);
    s.End();
}

void WriteFunction(Stream& s, const Function& function)
{
    s.String(1, function.name);
    s.Flag(2, function.loop);
    s.Array(3, function.tracks.size(), 2);
    for (const Track& track : function.tracks) {
        s.Scalar(1, kU16, track.objectId);
        s.Array(2, track.lines.size(), 1);
        for (const Line& line : track.lines)
            WriteLine(s, line);
        s.End();
    }
    s.End();
}

} // namespace

Output WriteAnm(const Animation& animation)
{
    ObjectStreamWriter writer;
    writer.Header("complex");
    Stream s(writer);
    s.Flag(2, animation.calc);
    // Set but empty still writes a group with a count of 0, unlike the particle system's list,
    // where empty means no group.
    if (animation.resources)
        WriteResourceGroup(s, 3, *animation.resources);
    if (!animation.fonts.empty()) {
        // The root fields go out in the order 2, 3, 6, 4, 5, with the fonts ahead of the objects.
        // A font is one atom of name and byte, with neither field ids nor an End, hence the raw
        // writer.
        s.Raw().BeginAtom().Field(6).Count(static_cast<std::int64_t>(animation.fonts.size()), 1).EndAtom();
        for (const auto& font : animation.fonts)
            s.Raw().BeginAtom().Str(font.first).U8(font.second).EndAtom();
    }
    s.Array(4, animation.objects.size(), 2);
    for (const Object& object : animation.objects)
        WriteObject(s, object);
    s.Array(5, animation.functions.size(), 2);
    for (const Function& function : animation.functions)
        WriteFunction(s, function);
    s.End();

    Output output;
    output.bytes = writer.Bytes();
    // Tries each proper, non-empty prefix: for 10 bytes the lengths 1 to 9. The full length is no
    // cut, and length 0 is not tested.
    for (std::size_t nCut = 1; nCut < output.bytes.size(); ++nCut) {
        if (writer.CutMustFail(nCut))
            output.failingCuts.insert(nCut);
    }
    return output;
}

std::vector<std::uint8_t> WriteParticleSystem(const ParticleSystem& system)
{
    ObjectStreamWriter writer;
    Stream s(writer);
    WriteSystemFields(s, system);
    return writer.Bytes();
}

} // namespace anm_writer
