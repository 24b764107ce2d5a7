// The JSON every reader of the engine takes: nesting bounded at every reader,
// values written within the bound, nothing after the document, whole numbers
// checked against their ranges.
#include "Json.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Audio.h"
#include "Config.h"
#include "DataIndex.h"
#include "Errors.h"
#include "Log.h"
#include "Persistence.h"
#include "Platform.h"
#include "SceneData.h"
#include "ErrorText.h"
#include "TempDir.h"
#include "Text.h"

namespace zorv {
namespace {

using testutil::TempDir;
using testutil::errorOf;

// `depth` arrays, one inside the other.
std::string nestedArrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// One reader of the engine: the file it reads (relative to a data folder),
// the file's text around a deep part, and how it reads it.
struct Reader {
    // Shown in the SCOPED_TRACE line, so that a failure tells which reader and depth it came from.
    const char* name;
    // Joined to the temporary folder by dir.write. The folder part matters to the readers that
    // start from the data folder, since they look the file up themselves.
    const char* file;
    // before + deep part + after must give well-formed JSON, so that the depth is what gets
    // refused and not a syntax error. With "theme" and two levels the text is {"theme": [[]]}.
    std::string before, after;  // the deep part goes in between
    // List items count from 1 in these paths: "theme[1]" is the first item of the list under
    // "theme". Only the start is given, because the rest of a deep path is shortened in the
    // message.
    std::string entry;          // the start of the entry path in the message
    // Both arguments go to every reader, and each uses the one it needs: the ones built on
    // DataIndex take the folder, the others the file's own path.
    std::function<void(const std::string& dataDir, const std::string& path)> read;
};

// Each text carries the few fields its reader may ask for beside the deep part, such as a version,
// a name and a kind, or a tempo and bars. A new reader of JSON files belongs in this list, which
// is what brings it under the depth test.
std::vector<Reader> readers() {
    return {
        {"save", "save.json", R"({"version": 1, "scenes": {"cabin": {"deep": )", "}}}", "scenes.cabin.deep[1][1]",
         [](const std::string&, const std::string& path) {
             // The log comes first because Persistence is constructed on it. An error thrown by
             // load() passes through the lambda to errorOf in the test.
             EventLog log;
             Persistence(log, path).load();
         }},
        {"save snapshot", "snap.bin", R"({"version": 1, "common": {"x": )", "}}", "common.x[1]",
         [](const std::string&, const std::string& path) {
             EventLog log;
             Persistence(log, "").restoreSnapshot(path);
         }},
        {"configuration", "config.json", R"({"theme": )", "}", "theme[1]",
         [](const std::string&, const std::string& path) { ConfigFile config(path); }},
        {"scene data", "scenes/deep.json", R"({"data": {"list": )", "}}", "data.list[1]",
         [](const std::string&, const std::string& path) { loadSceneFile(path, "deep"); }},
        {"entity data", "scenes/deep.json", R"({"entities": [{"name": "A", "kind": "sprite", "data": {"d": )", "}}]}",
         "entities[1].data.d[1]", [](const std::string&, const std::string& path) { loadSceneFile(path, "deep"); }},
        {"package data", "packages/Deep.json", R"({"data": {"list": )", "}}", "data.list[1]",
         [](const std::string&, const std::string& path) { loadPackageFile(path, "Deep"); }},
        {"music cues", "music/cues.json", R"({"Cue": {"tempo": 60, "bars": 1, "x": )", "}}", "Cue.x[1]",
         [](const std::string&, const std::string& path) { loadMusicCues(path); }},
        {"platform profiles", "platforms.json", R"({"PC": {"hands": )", "}}", "PC.hands[1]",
         [](const std::string& dataDir, const std::string&) {
             EventLog log;
             // The index is built from the folder alone, so the profile file is found by its place
             // in it, and the path argument is not needed.
             DataIndex index(dataDir);
             Platform("PC", log, &index);
         }},
        {"texts", "text/en.json", R"({"strings": {"A": )", "}}", "strings.A[1]",
         [](const std::string& dataDir, const std::string&) {
             DataIndex index(dataDir);
             LocaleStrings text(index);
         }},
    };
}

// Runs every reader against every depth, each time in a fresh folder, so that no reader can find a
// file left by the one before.
TEST(JsonDepth, DeepFilesAreRefusedWithTheFileAndTheEntryPathAtEveryReader) {
    // The first depth is one past the limit even before the enclosing objects are counted. The two
    // large ones would run a reader that recursed without a bound deep into its stack.
    for (const int depth : {kMaxJsonDepth + 1, 10000, 200000}) {
        for (const Reader& r : readers()) {
            SCOPED_TRACE(std::string(r.name) + " nested " + std::to_string(depth));
            TempDir dir;
            const std::string text = r.before + nestedArrays(depth) + r.after;
            const std::string path = dir.write(r.file, text);
            const std::string msg = errorOf([&] { r.read(dir.path().string(), path); });
            EXPECT_NE(msg.find(path), std::string::npos) << msg;
            // The entry is matched as a prefix: what follows "theme[1]" in the message is left
            // open.
            EXPECT_NE(msg.find("nested deeper than 256 levels at " + r.entry), std::string::npos) << msg;
            // Written out in full, 256 levels of "[1]" would take 768 characters by themselves, so
            // this bound fails if the path is not shortened.
            EXPECT_LT(msg.size(), 600u) << "a long entry path is shortened";
            EXPECT_EQ(TempDir::read(path), text) << "the file is left as it was";
        }
    }
}

// The other side of the limit: exactly kMaxJsonDepth arrays must get through both the parser and
// the conversion to a Value.
TEST(JsonDepth, TheDeepestFileAllowedIsRead) {
    const nlohmann::json j = parseJson(nestedArrays(kMaxJsonDepth), "edge");
    const Value v = valueFromJson(j);
    int depth = 0;
    // Walks down the first item of each list. The innermost array is empty but still a table, so
    // it is counted, and the empty Value put in its place then ends the loop: "[[]]" counts 2.
    for (Value t = v; t.isTable(); t = t.asTable().list.empty() ? Value{} : t.asTable().list[0]) ++depth;
    EXPECT_EQ(depth, kMaxJsonDepth);
}

// A chain of tables `depth` deep under common.x, each holding the next at
// "x" (or, for mixed tables, in its list and at "x").
Value chain(int depth, bool mixed) {
    // top keeps hold of the outermost table while t moves down. This works because copies of a
    // table Value share one table, so what is set through t shows up under top.
    Value top = Value::table();
    Value t = top;
    // Starts at 1 because top is already the first table. The last table gets neither an item nor
    // a key, so it stays empty and is plain even in a mixed chain.
    for (int i = 1; i < depth; ++i) {
        Value next = Value::table();
        if (mixed) t.asTable().push(1);
        t.set("x", next);
        t = next;
    }
    return top;
}

TEST(JsonDepth, ASaveIsWrittenOnlyWhenItCanBeReadBack) {
    struct Case {
        const char* label;
        // The limits follow from the levels around the chain. Plain: 254 tables, the document and
        // common make 256. Mixed: 127 tables are 126 of two levels and an empty last one of one,
        // 253, and with the document and common 255; one table more makes 257.
        int depth;  // tables in the chain under common
        bool mixed;
        bool written;
    };
    // common sits in the document: a plain chain may be 254 tables deep; a
    // mixed table takes two levels of the file (a wrapper and its fields).
    const std::vector<Case> cases = {
        {"plain, at the limit", kMaxJsonDepth - 2, false, true},
        {"plain, one too deep", kMaxJsonDepth - 1, false, false},
        {"mixed, at the limit", (kMaxJsonDepth - 1) / 2, true, true},
        {"mixed, one too deep", (kMaxJsonDepth - 1) / 2 + 1, true, false},
        {"plain, far too deep", 5000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        // An older save is put in place first, so that a refused save can be shown to leave it
        // untouched.
        const std::string path = dir.write("save.json", R"({"version": 1})");
        EventLog log;
        Persistence p(log, path);
        p.enterScene("cabin");
        p.common().set("x", chain(c.depth, c.mixed));
        // An empty message means that save() did not throw.
        const std::string msg = errorOf([&] { p.save(); });
        if (c.written) {
            EXPECT_EQ(msg, "");
            // A second Persistence reads the file, so the comparison covers what went to disk and
            // came back, not what is still in memory.
            Persistence back(log, path);
            EXPECT_TRUE(back.load());
            EXPECT_EQ(back.common().get("x").toString(), p.common().get("x").toString());
        } else {
            EXPECT_NE(msg.find("nested deeper than 256 levels at common.x"), std::string::npos) << msg;
            EXPECT_EQ(TempDir::read(path), R"({"version": 1})") << "the old save is kept";
        }
    }
}

TEST(JsonDepth, TheSaveIsWrittenCompactly) {
    TempDir dir;
    const std::string path = dir.file("save.json");
    EventLog log;
    Persistence p(log, path);
    p.enterScene("cabin");
    p.common().set("x", chain(kMaxJsonDepth - 2, false));
    p.save();
    const std::string text = TempDir::read(path);
    // 254 tables of {"x": ...}: a few bytes each, no indentation.
    EXPECT_LT(text.size(), 2000u);
    // The first newline is also the last character, so the document is one line that ends in a
    // newline. At six bytes for each {"x":} the chain comes to about 1,520 bytes, which is why
    // 2000 is enough above.
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    EXPECT_EQ(text.find(' '), std::string::npos);
}

TEST(JsonText, AnythingAfterTheDocumentIsRefused) {
    // The texts holding a NUL need their length given, since a string made from the bare literal
    // would stop at the NUL and lose the very part under test. The document is 14 bytes, the NUL
    // the 15th, and "garbage" brings it to 22.
    const std::vector<std::string> texts = {
        std::string("{\"version\": 1}\0garbage", 22),
        std::string("{\"version\": 1}\0", 15),
        "{\"version\": 1} x",
        "{\"version\": 1}{}",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        // Tried on the parser alone first, then through a save file below, where the refusal must
        // also name the file.
        EXPECT_THROW(parseJson(text, "text"), DataError);
        TempDir dir;
        const std::string path = dir.write("save.json", text);
        EventLog log;
        Persistence p(log, path);
        const std::string msg = errorOf([&] { p.load(); });
        EXPECT_NE(msg.find(path), std::string::npos) << msg;
        // A save that could not be read leaves saving blocked, and the file keeps its bytes.
        EXPECT_TRUE(p.saveBlocked());
        EXPECT_EQ(TempDir::read(path), text);
    }
    // Bytes count from 1 in the message: the NUL follows the two braces, so it is byte 3.
    EXPECT_NE(errorOf([] { parseJson(std::string("{}\0x", 4), "f"); }).find("NUL byte at byte 3"), std::string::npos);
    EXPECT_NO_THROW(parseJson("{} \n\t", "white space after it"));
}

TEST(JsonText, AKeyGivenTwiceInOneObjectIsRefusedNamingTheKeyAndWhereItIs) {
    struct Case {
        const char* text;
        const char* message;
    };
    // The path names the object that holds the repeat, not the key itself. In the second text that
    // object is the second item of b, hence a.b[2]. Its two values are equal, so a repeat is
    // refused even when it would change nothing.
    const std::vector<Case> cases = {
        {R"({"Knots": 1, "Cabin": 2, "Knots": 3})", "the key \"Knots\" is given twice at the top"},
        {R"({"a": {"b": [1, {"c": 1, "c": 1}]}})", "the key \"c\" is given twice at a.b[2]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string msg = errorOf([&] { parseJson(c.text, "cues.json"); });
        EXPECT_NE(msg.find("'cues.json'"), std::string::npos) << msg;
        const std::string tail = c.message;
        // The message must end with the expected words, so that nothing follows "at the top". The
        // size is compared first because the subtraction would wrap round on a shorter message.
        EXPECT_TRUE(msg.size() >= tail.size() && msg.compare(msg.size() - tail.size(), tail.size(), tail) == 0) << msg;
    }
    // The same key in two objects is no repeat.
    EXPECT_NO_THROW(parseJson(R"({"a": {"x": 1}, "b": {"x": 1}, "c": [{"x": 1}, {"x": 2}]})", "f"));
}

TEST(JsonNumbers, WholeNumbersOutsideTheirRangeAreDataErrorsNamingTheFileAndEntry) {
    struct Case {
        const char* label;
        const char* file;
        std::string text;
        std::string entry;
        std::function<void(const std::string& dataDir, const std::string& path)> read;
    };
    auto save = [](const std::string&, const std::string& path) {
        EventLog log;
        Persistence(log, path).load();
    };
    auto cues = [](const std::string&, const std::string& path) { loadMusicCues(path); };
    // Platform looks its profile up through the index, so this reader works from the folder and
    // leaves the path unused.
    auto platform = [](const std::string& dataDir, const std::string&) {
        EventLog log;
        DataIndex index(dataDir);
        Platform("PC", log, &index);
    };
    // Several values would look harmless once cut to 32 bits: -4294967295 becomes 1, a good
    // version, and 4294968320 becomes 1024. Others are just one past a limit, such as 2147483648
    // for a 32-bit int. A check made after narrowing would let the first kind through.
    const std::vector<Case> cases = {
        {"save version 2^32 + 1 (read as 1 when narrowed)", "save.json", R"({"version": 4294967297})", "\"version\"", save},
        {"save version 2^64 - 1", "save.json", R"({"version": 18446744073709551615})", "\"version\"", save},
        {"save version below 0", "save.json", R"({"version": -4294967295})", "\"version\"", save},
        {"save version as a fraction", "save.json", R"({"version": 1.5})", "\"version\"", save},
        {"cue bars 2^32 + 2 (read as 2 when narrowed)", "music/cues.json", R"({"A": {"tempo": 60, "bars": 4294967298}})",
         "cue 'A': 'bars'", cues},
        {"cue beats per bar 2^32 + 4", "music/cues.json",
         R"({"A": {"tempo": 60, "bars": 1, "beatsPerBar": 4294967300}})", "cue 'A': 'beatsPerBar'", cues},
        {"segment start 2^31", "music/cues.json",
         R"({"A": {"tempo": 60, "bars": 2, "segments": [{"id": 1, "startBar": 2147483648, "bars": 1}]}})",
         "cue 'A', segment 1: 'startBar'", cues},
        {"segment id 2^63", "music/cues.json",
         R"({"A": {"tempo": 60, "bars": 2, "segments": [{"id": 9223372036854775808, "startBar": 1, "bars": 1}]}})",
         "cue 'A', segment 1: 'id'", cues},
        {"screen width 2^32 + 1024", "platforms.json", R"({"PC": {"screenWidth": 4294968320}})", "\"screenWidth\"",
         platform},
        {"hands -2^31 - 1", "platforms.json", R"({"PC": {"hands": -2147483649}})", "\"hands\"", platform},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        TempDir dir;
        const std::string path = dir.write(c.file, c.text);
        const std::string msg = errorOf([&] { c.read(dir.path().string(), path); });
        EXPECT_NE(msg.find(path), std::string::npos) << msg;
        // The entry is checked apart from the path, since a file with many cues is of little use
        // in a message without the cue and field.
        EXPECT_NE(msg.find(c.entry), std::string::npos) << msg;
        EXPECT_EQ(TempDir::read(path), c.text);
    }
}

TEST(JsonNumbers, WholeNumberInKeepsToItsRangeWithoutNarrowing) {
    struct Case {
        const char* json;
        std::int64_t least, most;
        // nullopt stands for a refused value, whether it is out of range or not a whole number at
        // all.
        std::optional<std::int64_t> expected;
    };
    const std::vector<Case> cases = {
        {"7", 0, 10, 7},
        {"-3", -5, 5, -3},
        {"4294967297", 0, 2147483647, std::nullopt},
        {"18446744073709551615", 0, 9223372036854775807, std::nullopt},
        {"9223372036854775807", 0, 9223372036854775807, 9223372036854775807},
        {"2.0", 0, 10, std::nullopt},
        {"\"2\"", 0, 10, std::nullopt},
        {"11", 0, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        // The library's own parse keeps the kinds apart: 18446744073709551615 is held as unsigned,
        // and 2.0 as a floating-point number, which is why it is refused although its value is
        // whole. The upper bound itself is accepted, as the 9223372036854775807 case shows.
        EXPECT_EQ(wholeNumberIn(nlohmann::json::parse(c.json), c.least, c.most), c.expected);
    }
}

}  // namespace
}  // namespace zorv
