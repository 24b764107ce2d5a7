/*
 * Builds instruction lists as nested zorv::Value tables: list and nodes push their items in order,
 * while the command builders start from a record holding the command's name and add their
 * arguments as named fields.
 */
#include "scenes/shared/WalkLists.h"

namespace lyrecast::walk {

namespace {

// The name is pushed as the record's first element, apart from the named fields set later.
zorv::Value command(const char* name) {
    zorv::Value record = zorv::Value::table();
    record.asTable().push(zorv::Value(name));
    return record;
}

}  // namespace

zorv::Value list(std::initializer_list<zorv::Value> items) {
    zorv::Value out = zorv::Value::table();
    for (const zorv::Value& item : items) out.asTable().push(item);
    return out;
}

zorv::Value nodes(std::initializer_list<int> ids) {
    zorv::Value out = zorv::Value::table();
    for (int id : ids) out.asTable().push(zorv::Value(id));
    return out;
}

zorv::Value animation(const std::string& state) {
    zorv::Value record = command("animation");
    record.set("state", state);
    return record;
}

zorv::Value wait(double seconds) {
    zorv::Value record = command("wait");
    record.set("duration", seconds);
    return record;
}

zorv::Value fade(double alpha) {
    zorv::Value record = command("fade");
    record.set("alpha", alpha);
    return record;
}

// The arguments go in as a nested list, so a state without any still gets an empty table under
// "args".
zorv::Value state(const std::string& key, std::initializer_list<zorv::Value> args) {
    zorv::Value record = command("setState");
    record.set("name", key);
    record.set("args", list(args));
    return record;
}

}  // namespace lyrecast::walk
