#pragma once

// What a file the application stores may hold when it comes back: edited by
// hand, cut short by a crash or a full disk, planted, or plain noise. Every
// reader of such a file is run over these and must end in a clear result
// (the file left out, with a log line or an error code), never in a crash,
// a hang or the loss of the user's other data. Header-only and free of Qt,
// so the SDK's tests use it too.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <random>
#include <string>
#include <vector>

namespace testsupport {

struct HostileContents {
    std::string name; // what was done to the sample, for the failure message
    std::string bytes;
};

namespace hostile {

// Values of every JSON type, to stand where the sample has another.
inline std::vector<nlohmann::json> strangers()
{
    return {nullptr, true, 0, -1, 1e300, -9223372036854775807LL - 1, 18446744073709551615ULL, "", "\xc3\x28 text",
            nlohmann::json::array(), nlohmann::json::object()};
}

inline void collectPointers(const nlohmann::json& node, const nlohmann::json::json_pointer& at,
                            std::vector<nlohmann::json::json_pointer>& pointers)
{
    pointers.push_back(at);
    if (node.is_object()) {
        for (auto it = node.begin(); it != node.end(); ++it)
            collectPointers(it.value(), at / it.key(), pointers);
    } else if (node.is_array()) {
        for (std::size_t index = 0; index < node.size(); ++index)
            collectPointers(node[index], at / index, pointers);
    }
}

} // namespace hostile

// The sample (valid JSON) with each of its values in turn, the whole document
// included, replaced by a value of each other type, and each member in turn
// removed.
inline std::vector<HostileContents> typeConfusedJson(const std::string& sample)
{
    const nlohmann::json document = nlohmann::json::parse(sample);
    std::vector<nlohmann::json::json_pointer> pointers;
    hostile::collectPointers(document, nlohmann::json::json_pointer(), pointers);
    std::vector<HostileContents> variants;
    for (const auto& pointer : pointers) {
        const nlohmann::json& original = document.at(pointer);
        for (const nlohmann::json& stranger : hostile::strangers()) {
            if (stranger.type() == original.type())
                continue;
            nlohmann::json changed = document;
            changed[pointer] = stranger;
            variants.push_back({pointer.to_string() + " = " + stranger.dump(-1, ' ', true, nlohmann::json::error_handler_t::replace),
                                changed.dump(-1, ' ', false, nlohmann::json::error_handler_t::ignore)});
        }
        if (!pointer.empty() && document.at(pointer.parent_pointer()).is_object()) {
            nlohmann::json changed = document;
            changed.at(pointer.parent_pointer()).erase(pointer.back());
            variants.push_back({pointer.to_string() + " removed", changed.dump()});
        }
    }
    return variants;
}

// The sample cut short, turned to noise and swollen: prefixes, random bytes,
// NULs, bytes that are not UTF-8, a nesting far deeper than any record, and
// the sample padded to `hugeBytes` (make that beyond the reader's limit).
inline std::vector<HostileContents> damagedBytes(const std::string& sample, std::size_t hugeBytes)
{
    std::vector<HostileContents> variants;
    for (const std::size_t length : {std::size_t(0), std::size_t(1), sample.size() / 4, sample.size() / 2,
                                     sample.size() - 1}) {
        if (length < sample.size())
            variants.push_back({"cut after " + std::to_string(length) + " bytes", sample.substr(0, length)});
    }
    std::mt19937 random(49);
    std::string noise(4096, '\0');
    for (char& byte : noise)
        byte = char(random() & 0xff);
    variants.push_back({"random bytes", noise});
    variants.push_back({"NUL bytes", std::string(512, '\0')});
    variants.push_back({"NUL inside", sample.substr(0, sample.size() / 2) + '\0' + sample.substr(sample.size() / 2)});
    variants.push_back({"not UTF-8", "\xff\xfe\x80\x81" + sample});
    variants.push_back({"byte order mark", "\xef\xbb\xbf" + sample});
    variants.push_back({"nested 100000 deep", std::string(100000, '[') + std::string(100000, ']')});
    variants.push_back({"padded to " + std::to_string(hugeBytes) + " bytes",
                        sample + std::string(hugeBytes > sample.size() ? hugeBytes - sample.size() : 1, ' ')});
    return variants;
}

// Both of the above for a JSON sample.
inline std::vector<HostileContents> hostileJsonContents(const std::string& sample, std::size_t hugeBytes)
{
    std::vector<HostileContents> variants = typeConfusedJson(sample);
    for (HostileContents& variant : damagedBytes(sample, hugeBytes))
        variants.push_back(std::move(variant));
    return variants;
}

} // namespace testsupport
