/*
 * Reads a table of roads, plays them through a runner process and checks what came out. loadRoads
 * parses the file and parseRoads validates each row, throwing RoadError at the first fault, so a
 * table is accepted whole or not at all. playRoad runs one road and returns its log, save and exit
 * code, which checkRoad compares with what the road expects. playChain plays several roads in
 * order on one save file, each leg starting from the state the leg before it left, and stops at
 * the first that does not hold.
 */
#include "Roads.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <set>
#include <sstream>
#include <string_view>

namespace roads {

namespace fs = std::filesystem;

namespace {

// ---- reading the table

// Where a fault lies: "data/roads.json: road 'cabinlesson', field 'expect[2]': ...".
struct Where {
    // Held by reference, so the string must outlive this object; parseRoads builds one for each
    // row from its own parameter.
    const std::string& source;
    std::string road;

    [[noreturn]] void fail(const std::string& field, const std::string& what) const {
        throw RoadError(source + ": road " + road + ", field '" + field + "': " + what);
    }
};

bool isRoadName(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
    return true;
}

// A file named relative to the data folder: plain segments, no "." or "..".
bool isDataRelative(const std::string& path) {
    if (path.empty() || path.front() == '/') return false;
    std::stringstream in(path);
    std::string segment;
    // getline gives an empty segment for a doubled slash, so "saves//a.json" is refused. It gives
    // none for a slash at the end, which is why the last character is tested separately below.
    while (std::getline(in, segment, '/')) {
        if (segment.empty() || segment == "." || segment == "..") return false;
    }
    return path.back() != '/';
}

// Takes either "text", found anywhere in a line, or {"regex": "..."} with no other key. The
// expression is compiled here, so a bad one is reported with its field before a run starts.
LineMatch readMatch(const nlohmann::json& j, const Where& at, const std::string& field) {
    LineMatch m;
    if (j.is_string()) {
        m.text = j.get<std::string>();
    } else if (j.is_object() && j.size() == 1 && j.contains("regex") && j["regex"].is_string()) {
        m.text = j["regex"].get<std::string>();
        m.isRegex = true;
        try {
            m.regex = std::regex(m.text, std::regex::ECMAScript);
        } catch (const std::regex_error& e) {
            at.fail(field, "the regular expression /" + m.text + "/ does not compile (" + e.what() + ")");
        }
    } else {
        at.fail(field, "not a line (a string or {\"regex\": ...}): " + j.dump());
    }
    if (m.text.empty()) at.fail(field, "an empty line matches every line");
    // linesOf cuts the log at line breaks, so a text holding one could never be found: an expected
    // line would always fail and an absent one always hold.
    if (m.text.find('\n') != std::string::npos) at.fail(field, "a line holds no line break");
    return m;
}

// A constant array, not a set: tables are read during static start-up too.
constexpr std::array<std::string_view, 14> kFields = {"name", "title", "scene",    "seconds", "input",  "save",  "config",
                                                     "fps",  "seed",  "platform", "expect",  "absent", "saved", "exit"};

// A field that is present but empty is a fault, so callers can take "" to mean that an optional
// field was left out.
std::string readString(const nlohmann::json& row, const std::string& key, const Where& at, bool required) {
    if (!row.contains(key)) {
        if (required) at.fail(key, "missing");
        return "";
    }
    if (!row[key].is_string() || row[key].get<std::string>().empty()) at.fail(key, "not a non-empty string");
    return row[key].get<std::string>();
}

std::string readFile(const nlohmann::json& row, const std::string& key, const Where& at, const std::string& dataDir) {
    const std::string path = readString(row, key, at, false);
    if (path.empty()) return path;
    if (!isDataRelative(path)) at.fail(key, "'" + path + "' is not a path inside the data folder");
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(dataDir) / path, ec)) at.fail(key, "no file " + dataDir + "/" + path);
    return path;
}

Road readRoad(const nlohmann::json& row, const Where& at, const std::string& dataDir, SaveFile saves) {
    Road r;
    // Unknown keys are refused first, so a misspelt optional field such as "absnt" is reported
    // instead of its check being silently skipped. A new field has to be added to kFields as well.
    for (const auto& [key, value] : row.items()) {
        (void)value;
        if (std::find(kFields.begin(), kFields.end(), key) == kFields.end()) at.fail(key, "not a field of a road");
    }
    r.name = readString(row, "name", at, true);
    r.title = readString(row, "title", at, true);
    if (r.title.find('\n') != std::string::npos) at.fail("title", "more than one line");
    r.scene = readString(row, "scene", at, true);
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(dataDir) / "scenes" / (r.scene + ".json"), ec) || !isDataRelative(r.scene))
        at.fail("scene", "no scene '" + r.scene + "' in " + dataDir + "/scenes");

    if (!row.contains("seconds") || !row["seconds"].is_number() || !(row["seconds"].get<double>() > 0))
        at.fail("seconds", "missing or not a number above 0");
    r.seconds = row["seconds"].get<double>();
    r.input = readFile(row, "input", at, dataDir);
    if (saves == SaveFile::CheckedOnReading) {
        r.save = readFile(row, "save", at, dataDir);
    } else {
        // Here only the form of the path is checked, not that the file exists. playRoad and
        // startingSaveFault look for the file when the road is played.
        r.save = readString(row, "save", at, false);
        if (!r.save.empty() && !isDataRelative(r.save))
            at.fail("save", "'" + r.save + "' is not a path inside the data folder");
    }
    r.config = readFile(row, "config", at, dataDir);
    if (row.contains("fps")) {
        // The range is tested on a long long before the value is read as an int, so a large number
        // is refused rather than cut down.
        if (!row["fps"].is_number_integer() || row["fps"].get<long long>() < 1 || row["fps"].get<long long>() > 1000)
            at.fail("fps", "not a whole number from 1 to 1000");
        r.fps = row["fps"].get<int>();
    }
    if (row.contains("seed")) {
        // The JSON library marks whole numbers without a minus sign as unsigned when it parses
        // them, so -1 and 1.0 are both refused.
        if (!row["seed"].is_number_unsigned()) at.fail("seed", "not a whole number from 0");
        r.seed = row["seed"].get<unsigned long long>();
    }
    r.platform = readString(row, "platform", at, false);

    if (!row.contains("expect") || !row["expect"].is_array() || row["expect"].empty())
        at.fail("expect", "missing or not a list of lines (a road shows at least one)");
    for (std::size_t i = 0; i < row["expect"].size(); ++i)
        r.expect.push_back(readMatch(row["expect"][i], at, "expect[" + std::to_string(i) + "]"));

    if (row.contains("absent")) {
        if (!row["absent"].is_array()) at.fail("absent", "not a list");
        for (std::size_t i = 0; i < row["absent"].size(); ++i) {
            const auto& a = row["absent"][i];
            const std::string field = "absent[" + std::to_string(i) + "]";
            // An entry with "line" must also have "after" and forbids the line only behind that
            // anchor, as in {"line": "b", "after": "a"}. Any other entry goes to readMatch and
            // holds for the whole log.
            if (a.is_object() && a.contains("line")) {
                if (a.size() != 2 || !a.contains("after")) at.fail(field, "a line with \"after\" and nothing else");
                r.absent.push_back({readMatch(a["line"], at, field), readMatch(a["after"], at, field)});
            } else {
                r.absent.push_back({readMatch(a, at, field), std::nullopt});
            }
        }
    }
    if (row.contains("saved")) {
        if (!row["saved"].is_object()) at.fail("saved", "not an object of paths and values");
        for (const auto& [path, value] : row["saved"].items()) {
            // fieldAt splits the path at dots, so a dot at either end or two in a row would ask
            // for a field with an empty name.
            if (path.empty() || path.front() == '.' || path.back() == '.' || path.find("..") != std::string::npos)
                at.fail("saved", "'" + path + "' is not a dotted path");
            r.saved.push_back({path, value});
        }
    }
    if (row.contains("exit")) {
        // The top of the range also covers deaths by signal, which runCapturing reports as 128
        // plus the signal, so a road can expect those too.
        if (!row["exit"].is_number_integer() || row["exit"].get<long long>() < 0 || row["exit"].get<long long>() > 255)
            at.fail("exit", "not an exit code from 0 to 255");
        r.exitCode = row["exit"].get<int>();
    }
    return r;
}

// ---- checking a run

std::vector<std::string> linesOf(const std::string& log) {
    std::vector<std::string> lines;
    std::size_t from = 0;
    while (from < log.size()) {
        std::size_t end = log.find('\n', from);
        if (end == std::string::npos) end = log.size();
        lines.push_back(log.substr(from, end - from));
        from = end + 1;
    }
    return lines;
}

// The index of the first line from `from` that the match finds; npos for none.
std::size_t findLine(const std::vector<std::string>& lines, std::size_t from, const LineMatch& m) {
    for (std::size_t i = from; i < lines.size(); ++i)
        if (m.matches(lines[i])) return i;
    return std::string::npos;
}

// The field at a dotted path; null when the save lacks it.
nlohmann::json fieldAt(const nlohmann::json& save, const std::string& path) {
    const nlohmann::json* at = &save;
    std::stringstream in(path);
    std::string key;
    // Walks one key per step through objects and, with a decimal index, arrays: "a.2.b" is field b
    // of the third element of a. The length limit of nine digits keeps stoul from overflowing. As
    // a missing field comes back as null, a road expecting null also holds when the field is not
    // there.
    while (std::getline(in, key, '.')) {
        if (at->is_object() && at->contains(key)) {
            at = &(*at)[key];
        } else if (at->is_array() && !key.empty() && key.find_first_not_of("0123456789") == std::string::npos &&
                   key.size() < 10 && std::stoul(key) < at->size()) {
            at = &(*at)[std::stoul(key)];
        } else {
            return nullptr;
        }
    }
    return *at;
}

// ---- running the runner

std::string readWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A folder of our own for the run's save, gone with the object.
struct TempFolder {
    fs::path path;
    TempFolder() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/lyrecast-road.XXXXXX";
        // mkdtemp replaces the X's inside `pattern` itself, so the string holds the real folder
        // name only after the call.
        if (!::mkdtemp(pattern.data())) throw RoadError("cannot make a temporary folder: " + std::string(std::strerror(errno)));
        path = pattern;
    }
    ~TempFolder() {
        // The error code form is used because a destructor must not throw, least of all while a
        // RoadError is on its way out.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    // A copy would remove the same folder a second time, possibly while the other object still
    // uses it.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

// Runs argv[0] with the arguments (no shell between), its stdout read back
// and echoed; returns the exit code (128 + signal when killed).
int runCapturing(const std::vector<std::string>& argv, std::string& out, std::ostream* echo) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) throw RoadError("cannot run " + argv[0] + ": " + std::strerror(errno));
    // The pointers lead into the strings of `argv`, which stay alive and unchanged until execv has
    // taken them.
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        throw RoadError("cannot run " + argv[0] + ": " + std::strerror(errno));
    }
    if (pid == 0) {
        ::dup2(pipeFds[1], STDOUT_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        ::execv(args[0], args.data());
        // Reached only when execv fails. _exit is used so the child does not flush output buffers
        // or run exit handlers it inherited from the parent.
        _exit(127);
    }
    ::close(pipeFds[1]);
    // The parent has to close its own write end before this loop; while it stayed open, read would
    // never report the end of the output.
    char buf[8192];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        // Zero means every write end is closed, and a negative result other than an interrupted
        // call ends the reading as well. What was read so far is kept.
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
        if (echo) echo->write(buf, n).flush();
    }
    ::close(pipeFds[0]);
    int status = 0;
    // Repeated when a signal interrupts the wait; otherwise `status` would stay 0 and read as a
    // clean exit.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    // Follows the shell's convention: a child killed by signal 11 gives 139.
    return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : 1;
}

std::string formatSeconds(double s) {
    std::ostringstream o;
    o << s;
    return o.str();
}

}  // namespace

bool LineMatch::matches(const std::string& line) const {
    // Both forms look anywhere in the line. An expression that must cover the whole line needs its
    // own ^ and $.
    return isRegex ? std::regex_search(line, regex) : line.find(text) != std::string::npos;
}

std::string LineMatch::shown() const { return isRegex ? "/" + text + "/" : "\"" + text + "\""; }

// The save is a parameter and not the road's own field, so the caller decides which file is played
// on and the one in the data folder is not handed out. "--data" is missing here too; playRoad puts
// it in front.
std::vector<std::string> Road::runnerOptions(const std::string& dataDir, const std::string& savePath) const {
    std::vector<std::string> o = {"--scene", scene, "--seconds", formatSeconds(seconds)};
    if (!input.empty()) o.insert(o.end(), {"--input", dataDir + "/" + input});
    if (!savePath.empty()) o.insert(o.end(), {"--save", savePath});
    if (!config.empty()) o.insert(o.end(), {"--config", dataDir + "/" + config});
    if (fps) o.insert(o.end(), {"--fps", std::to_string(*fps)});
    if (seed) o.insert(o.end(), {"--seed", std::to_string(*seed)});
    if (!platform.empty()) o.insert(o.end(), {"--platform", platform});
    return o;
}

std::vector<Road> parseRoads(const nlohmann::json& table, const std::string& dataDir, const std::string& source,
                             SaveFile saves) {
    if (!table.is_array()) throw RoadError(source + ": not a list of roads");
    std::vector<Road> roads;
    std::set<std::string> names;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const nlohmann::json& row = table[i];
        // Rows are named by their place, counted from 1, until a usable name is found, so a row
        // without a name can still be pointed at in the message.
        std::string label = "#" + std::to_string(i + 1);
        if (row.is_object() && row.contains("name") && row["name"].is_string()) label = "'" + row["name"].get<std::string>() + "'";
        const Where at{source, label};
        if (!row.is_object()) at.fail("name", "a road is an object");
        Road r = readRoad(row, at, dataDir, saves);
        if (!isRoadName(r.name)) at.fail("name", "not a short lower-case name (letters and digits)");
        // insert reports whether the name was new; findRoad returns the first match, so a second
        // road of that name could not be reached.
        if (!names.insert(r.name).second) at.fail("name", "a second road of that name");
        roads.push_back(std::move(r));
    }
    return roads;
}

std::vector<Road> loadRoads(const std::string& tablePath, const std::string& dataDir, SaveFile saves) {
    std::ifstream in(tablePath);
    if (!in) throw RoadError("cannot read the road table " + tablePath);
    nlohmann::json table;
    try {
        table = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw RoadError(tablePath + ": not JSON (" + e.what() + ")");
    }
    return parseRoads(table, dataDir, tablePath, saves);
}

// The result points into `roads` and is valid only as long as that vector lives and is not
// changed.
const Road* findRoad(const std::vector<Road>& roads, const std::string& name) {
    for (const Road& r : roads)
        if (r.name == name) return &r;
    return nullptr;
}

// Shows only the first failure; the others remain in `failures`. playChain rewrites the leading
// "road", so the text must keep starting with that word.
std::string Verdict::summary(const std::string& road) const {
    if (!failures.empty()) return "road " + road + ": " + failures.front();
    return "road " + road + ": " + std::to_string(held) + " of " + std::to_string(total) + " checks hold";
}

Verdict checkRoad(const Road& road, const std::string& log, const nlohmann::json& save, int exitCode) {
    Verdict v;
    v.total = road.checks();
    const auto lines = linesOf(log);
    // Called once for each expected line, absent line and saved field and once for the exit code.
    // road.checks() has to count the same, or the summary's "held of total" is wrong. The failure
    // text is built even when the check holds and then dropped.
    const auto hold = [&v](bool ok, const std::string& failure) {
        if (ok) {
            ++v.held;
        } else {
            v.failures.push_back(failure);
        }
    };

    std::size_t next = 0;  // the expectations look from the line after the last one found
    for (const LineMatch& m : road.expect) {
        // Expected lines must come in the table's order, each after the one before it. A line
        // found at index 4 sets `next` to 5, which is also its line number in the message. A miss
        // leaves `next` alone, so the later lines are still looked for, and two equal expectations
        // need two lines in the log.
        const std::size_t found = findLine(lines, next, m);
        hold(found != std::string::npos,
             "no " + m.shown() + (next == 0 ? " in the log" : " after line " + std::to_string(next)));
        if (found != std::string::npos) next = found + 1;
    }
    for (const AbsentLine& a : road.absent) {
        std::size_t from = 0;
        if (a.after) {
            // Absent lines are searched from the top of the log, whatever the expectations found.
            // Without the anchor the search starts past the end, so the check holds: nothing can
            // come after a line that never appeared.
            const std::size_t anchor = findLine(lines, 0, *a.after);
            from = anchor == std::string::npos ? lines.size() : anchor + 1;
        }
        const std::size_t found = findLine(lines, from, a.line);
        hold(found == std::string::npos,
             a.line.shown() + " at line " + std::to_string(found + 1) +
                 (a.after ? ", after " + a.after->shown() + " at line " + std::to_string(from) : "") +
                 ", where it must not appear");
    }
    for (const SavedField& f : road.saved) {
        const nlohmann::json value = fieldAt(save, f.path);
        hold(value == f.value, "saved " + f.path + " is " + value.dump() + ", not " + f.value.dump());
    }
    hold(exitCode == road.exitCode, "exit code " + std::to_string(exitCode) + ", not " + std::to_string(road.exitCode));
    return v;
}

RoadRun playRoad(const Road& road, const std::string& runner, const std::string& dataDir, const std::string& savePath,
                 const std::vector<std::string>& extra, std::ostream* echo) {
    // Looked at again although the table was checked, because a save may have been left unchecked
    // on reading and files can go away in between.
    for (const auto& [field, file] : {std::pair{"input", road.input}, {"save", road.save}, {"config", road.config}}) {
        std::error_code ec;
        if (!file.empty() && !fs::is_regular_file(fs::path(dataDir) / file, ec))
            throw RoadError("road " + road.name + ": no " + field + " file " + dataDir + "/" + file);
    }
    if (::access(runner.c_str(), X_OK) != 0) throw RoadError("no runner to play road " + road.name + " with: " + runner);

    // Must live until the save has been read back below, since its destructor removes the folder
    // with the file.
    TempFolder temp;
    std::string save = savePath;
    // With a savePath from the caller the run plays directly on that file and the road's own save
    // is not copied. Without one it plays in the temporary folder, on a copy of the road's save
    // or, if it has none, on a file that does not exist yet.
    if (save.empty()) {
        save = (temp.path / "save.json").string();
        if (!road.save.empty()) fs::copy_file(fs::path(dataDir) / road.save, save);
    }
    std::vector<std::string> argv = {runner, "--data", dataDir};
    for (auto& o : road.runnerOptions(dataDir, save)) argv.push_back(std::move(o));
    argv.insert(argv.end(), extra.begin(), extra.end());

    RoadRun run;
    run.exitCode = runCapturing(argv, run.log, echo);
    std::error_code ec;
    const std::string text = fs::is_regular_file(save, ec) ? readWhole(save) : "";
    // A missing, empty or unreadable save becomes an empty object, so checkRoad reports the saved
    // fields as null instead of this call throwing.
    run.save = text.empty() ? nlohmann::json::object() : nlohmann::json::parse(text, nullptr, false);
    if (run.save.is_discarded()) run.save = nlohmann::json::object();
    return run;
}

// Returns a phrase that fits behind "its starting save ... is", or an empty string when there is
// no fault.
std::string startingSaveFault(const Road& leg, const std::string& dataDir) {
    const fs::path path = fs::path(dataDir) / leg.save;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return "missing";
    const nlohmann::json save = nlohmann::json::parse(readWhole(path), nullptr, false);
    if (save.is_discarded()) return "not JSON";
    // The order matters: on a const object, reading a key that is not there is undefined, so
    // contains has to come first.
    if (!save.is_object() || !save.contains("version") || save["version"] != 1)
        return "not a save of the game (no \"version\" 1)";
    return "";
}

// Fields the save lacks come out as null, so the result has the same four keys for any save.
nlohmann::json carriedState(const nlohmann::json& save) {
    return {{"quests", fieldAt(save, "common.Quest_quests")},
            {"trigons", fieldAt(save, "common.statdata.triangles")},
            {"saveScene", fieldAt(save, "engine.saveScene")},
            {"theScene", fieldAt(save, "engine.theScene")}};
}

// Returns 0 when every leg holds, 1 when a leg was played but a check failed, and 2 when a leg's
// starting save is at fault or the runner refused it. Faults found by playRoad itself are thrown
// as RoadError.
int playChain(const std::vector<Road>& legs, const std::string& runner, const std::string& dataDir,
              const std::string& savePath, const std::vector<std::string>& extra, std::ostream& log,
              std::ostream& report) {
    for (std::size_t i = 0; i < legs.size(); ++i) {
        const Road& leg = legs[i];
        if (!leg.save.empty()) {
            const std::string fault = startingSaveFault(leg, dataDir);
            if (!fault.empty()) {
                report << "leg " << leg.name << ": its starting save " << dataDir << "/" << leg.save << " is " << fault
                       << "; the main road stops before it\n";
                return 2;
            }
            std::error_code ec;
            // Only the first leg's save is copied, and only when savePath does not exist yet, so a
            // chain can go on from an earlier state. The saves of later legs are checked but not
            // loaded; those legs continue on what the chain has written.
            if (i == 0 && !fs::exists(savePath, ec)) fs::copy_file(fs::path(dataDir) / leg.save, savePath);
        }
        const RoadRun run = playRoad(leg, runner, dataDir, savePath, extra, &log);
        log.flush();
        // Exit code 2 counts as a refusal only when the leg does not expect it; otherwise it goes
        // through checkRoad like any other code.
        if (run.exitCode == 2 && leg.exitCode != 2) {
            report << "leg " << leg.name << ": the runner refused the run (exit code 2)\n";
            return 2;
        }
        const Verdict verdict = checkRoad(leg, run.log, run.save, run.exitCode);
        std::string line = verdict.summary(leg.name);
        line.replace(0, 4, "leg");  // "road NAME: ..." -> "leg NAME: ..."
        report << line << '\n';
        // Later legs would start from a state that is already wrong, so the chain ends here.
        if (!verdict.holds()) return 1;
    }
    // Reached only when no leg failed, so both counts are the same; an empty chain reports 0 of 0
    // and succeeds.
    report << "main road: " << legs.size() << " of " << legs.size() << " legs hold\n";
    return 0;
}

}  // namespace roads
