// Reads the cfop command's JSON output back with nlohmann/json, strictly: the parser rejects
// anything that is not RFC 8259 JSON (raw control characters, invalid UTF-8, trailing commas), and
// a member named twice fails too, so a test that reads the output proves the output is JSON.
#pragma once

#include <nlohmann/json.hpp>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace clitest {

// Keeps the members in their written order, so tests can check it.
using Json = nlohmann::ordered_json;

inline Json ParseJson(const std::string& text)
{
    std::vector<std::set<std::string>> keys; // one set per open object
    return Json::parse(text, [&keys](int, Json::parse_event_t event, Json& parsed) {
        if (event == Json::parse_event_t::object_start)
            keys.emplace_back();
        else if (event == Json::parse_event_t::object_end)
            keys.pop_back();
        else if (event == Json::parse_event_t::key &&
                 !keys.back().insert(parsed.get<std::string>()).second)
            throw std::runtime_error("JSON: duplicate member " + parsed.get<std::string>());
        return true;
    });
}

inline std::vector<std::string> Keys(const Json& object)
{
    std::vector<std::string> keys;
    for (const auto& item : object.items())
        keys.push_back(item.key());
    return keys;
}

} // namespace clitest
