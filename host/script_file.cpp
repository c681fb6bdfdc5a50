/*
 * Loads a whole script into memory, turning each failure into a message in place of the text.
 */
#include "host/script_file.h"

#include "host/input_file.h"

ScriptFileText readScriptFile(const std::string& path) {
    const InputFile file(path);
    if (!file.fault().empty())
        return {std::nullopt, file.fault()};
    // A byte past the bound is enough to refuse a longer script.
    const std::optional<std::vector<BYTE>> bytes = file.read(kMaxScriptBytes + kByteOrderMark.size() + 1);
    if (!bytes)
        return {std::nullopt, path + " cannot be read"};
    std::string text(bytes->begin(), bytes->end());
    // The mark stays in the returned text and is left out of the length alone, so 1 MiB after a
    // mark still passes.
    const size_t mark = std::string_view(text).starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    if (text.size() - mark > kMaxScriptBytes)
        return {std::nullopt, path + ":1: the script is longer than 1 MiB"};
    return {std::move(text), {}};
}
