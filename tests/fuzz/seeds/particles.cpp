// Writes the seed corpora of the particle fuzz targets below the folder it is
// given: fuzz_prst (".prst" streams), fuzz_particle_xml (one effect of each
// player type) and fuzz_anim_ps_xml (animations whose tracks carry "ps").
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tools/fixtures/prst_writer.h"

namespace {

namespace fs = std::filesystem;

// Builds each seed in memory, as stream bytes from PrstWriter or as literal XML, and writes it
// into the subfolder of root named after its fuzz target. The binary seeds go from the writer
// through Bytes to Write, the XML ones go straight to Write. kRndXml is used twice, alone and
// inside an animation, so a change to it alters the seeds of two targets.
void Write(const fs::path& folder, const std::string& sName, const std::string& sBytes)
{
    // Succeeds when the folder is already there, so several seeds can go to one folder in any
    // order.
    fs::create_directories(folder);
    // Binary mode keeps a 0x0A byte in a stream from becoming two bytes on Windows. The temporary
    // stream is flushed and closed at the end of this statement.
    std::ofstream(folder / sName, std::ios::binary) << sBytes;
}

std::string Bytes(const prst_writer::PrstWriter& writer)
{
    // Copied by range and not as a C string, so zero bytes inside the stream do not cut it short.
    return std::string(writer.Bytes().begin(), writer.Bytes().end());
}

// Two emitters, the second started by the first's particles, with a mask,
// spreads and curves of both kinds.
prst_writer::PrstWriter LinkedPrst()
{
    using namespace prst_writer;
    PrstWriter w;
    w.Text(SystemFields(), "name", "seed").Text(SystemFields(), "version", "1.3").Number(SystemFields(), "free", 0);
    // The picture is listed under 1, the number that both emitters and the mask give as "res".
    w.Resources({{1, "fx/spark.png"}});
    // The count comes first and each element then ends with its own Close; the array has none. The
    // two emitters are thus closed one after the other, and the last Close ends the system.
    w.Array(SystemFields(), "emitters", 2);
    const FieldTable& e = EmitterFields();
    w.Number(e, "index", 0).Number(e, "res", 1).Number(e, "lifetime", 1).Number(e, "playing", 1);
    w.Number(e, "loop", 1).Number(e, "preprocess_time", 0.2).Number(e, "spread_speed", 3);
    // Each pair is a time and a value, like t and v in the XML seeds: 20 at 0 falling to 5 at 1.
    w.Curve("part_count", {{0.0f, 20.0f}, {1.0f, 5.0f}}, 1.0f);
    w.Curve("part_lifetime", {{0.0f, 0.5f}});
    w.Curve("speed_x", {{0.0f, 40.0f}, {1.0f, 0.0f}}, 2.0f);
    w.Curve("alpha", {{0.0f, 1.0f}, {1.0f, 0.0f}});
    w.Array(e, "links", 1);
    // The target 1 is the "index" written for the second emitter below, so the two numbers must
    // change together.
    w.Number(LinkFields(), "target", 1).Number(LinkFields(), "fraction", 0.5).Number(LinkFields(), "startup_mode", 1);
    w.Close();
    w.Open(e, "mask").Number(MaskFields(), "res", 1).Number(MaskFields(), "scale_x", 2).Close();
    w.Close();
    w.Number(e, "index", 1).Number(e, "level", 1).Number(e, "res", 1).Number(e, "lifetime", 0.3);
    w.Number(e, "playing", 1).Number(e, "pos_mode", 1);
    w.Curve("part_count", {{0.0f, 4.0f}});
    w.Curve("part_lifetime", {{0.0f, 0.2f}});
    w.Close();
    return w.Close();
}

// Much the same pair of emitters as LinkedPrst, but linked by the name "b" and not by index. It
// has no XML declaration, which could not stand in the middle of the animation that main wraps
// around it.
const char* const kRndXml = R"(<ps type="rnd" ver="1.3" name="seed"><emit name="a" playing="1" loop="1" lifetime="1" preprocess_time="0.2" res="spark.png">
<delta speed="2" pos="1"/><mask res="shape.png" angle="0.5"/>
<part_count delta="1"><p t="0" v="20"/><p t="1" v="5" mf_v="2" mf_t="0.5"/></part_count><part_lifetime><p t="0" v="0.5"/></part_lifetime>
<particles><emit_link name="b" startup_mode="0" fraction="0.5" start_time="0.1" period_time="0.2"/>
<speed_x><p t="0" v="40"/></speed_x><alpha><p t="0" v="1"/><p t="1" v="0"/></alpha></particles></emit>
<emit name="b" level="1" playing="1" lifetime="0.3" pos_mode="1"><part_count><p t="0" v="3"/></part_count><part_lifetime><p t="0" v="0.2"/></part_lifetime></emit></ps>)";

// Carries no "ver" and has a single "speed" curve where the seed above has "speed_x".
const char* const kOldRndXml = R"(<ps type="rnd"><emit playing="1" lifetime="2"><part_count><p t="0" v="5"/></part_count>
<part_lifetime><p t="0" v="1"/></part_lifetime><particles><speed><p t="0" v="10"/></speed></particles></emit></ps>)";

// No child elements: every setting is an attribute of the one "ps" element.
const char* const kVellXml = R"(<ps type="vell"><emit born_count="5" born_count_delta="2" delay="2" lifetime="30" speed_x="1" speed_y="-2" grav="0.1" rotate_speed="3" alpha="1" alpha_speed="-0.02" scale_x="1" scale_y="1" color_r="255" preproc="10" autooff="3" res="spark.png"/></ps>)";

// No "type" here; the behaviour is script text inside the elements. ps_state makes the outer
// process create "spark" only once, and each dying spark particle asks for an "ember", which
// deletes itself after one particle. A bare > is legal in XML text, but a < added to these scripts
// would have to be escaped.
const char* const kComplexXml = R"(<!-- Blend: 1 --><ps><emit><spark res="spark.png">
<bornpart>DieAfter(Random(0.2, 1)) SetProperty(zr_pos_x, Random(-10, 10)) Animate(zr_alpha, {0, 1, 100, 0}) if Random(0, 1) > 0.5 then SetIndependent() end SetProperty('heat', 2)</bornpart>
<processpart>SetProperty(zr_pos_y, GetProperty(zr_pos_y) + ps_dt * GetProperty('heat'))</processpart>
<diepart>CreateEmitter('ember', 1, 2)</diepart>
<process>CreateParticles(3) local m = GetPosFromMask() if ObjGet() == nil then DeleteMe() end</process>
</spark><ember><bornpart>DieAfter(0.1)</bornpart><process>CreateParticles(1) DeleteMe()</process></ember></emit>
<process>if ps_state == 0 then CreateEmitter('spark', 0, 0) ps_state = 1 end</process></ps>)";

// Two functions that each track the one object with a "ps" of its own: the
// object's player reads both.
const char* const kTwoTracks = R"(<animation><objs><obj name="fx"><ps is_particle_free="1"/></obj><obj name="plain"/></objs><funcs>
<func name="a"><obj name="fx"><ps ps_fr_index="1" ver="1.3"><emit name="e" playing="1" lifetime="1" preprocess_time="0.2">
<part_count><p t="0" v="4"/></part_count><part_lifetime><p t="0" v="9"/></part_lifetime></emit></ps>
<anim tp="pos_x"><fr t="0" v="0"/><fr t="1" v="10"/></anim></obj></func>
<func name="b" loop="1"><obj name="fx"><ps ver="1.3"><emit name="f" playing="1" lifetime="1" preprocess_time="0.1">
<part_count><p t="0" v="4"/></part_count><particles><emit_link name="g" startup_mode="1" fraction="1"/></particles></emit>
<emit name="g" level="1" playing="1" lifetime="0.2"><part_count><p t="0" v="2"/></part_count></emit></ps></obj>
<obj name="plain"><anim tp="alpha"><fr t="0" v="1"/></anim></obj></func></funcs></animation>)";

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return 2;
    const fs::path root = argv[1];
    Write(root / "fuzz_prst", "linked.prst", Bytes(LinkedPrst()));
    prst_writer::PrstWriter empty;
    // One emitter without a single field: the first Close ends the emitter, the second the system.
    empty.Array(prst_writer::SystemFields(), "emitters", 1).Close().Close();
    Write(root / "fuzz_prst", "empty_emitter.prst", Bytes(empty));
    Write(root / "fuzz_particle_xml", "rnd.xml", kRndXml);
    Write(root / "fuzz_particle_xml", "rnd_old.xml", kOldRndXml);
    Write(root / "fuzz_particle_xml", "vell.xml", kVellXml);
    Write(root / "fuzz_particle_xml", "complex.xml", kComplexXml);
    Write(root / "fuzz_anim_ps_xml", "two_tracks.xml", kTwoTracks);
    Write(root / "fuzz_anim_ps_xml", "one_track.xml",
          std::string("<animation><objs><obj name=\"fx\"><ps/></obj></objs><funcs><func name=\"a\"><obj name=\"fx\">") +
              kRndXml + "</obj></func></funcs></animation>");
    return 0;
}
