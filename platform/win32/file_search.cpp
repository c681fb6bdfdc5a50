/*
 * Lists the regular files of a host directory whose names match a wildcard pattern, and remembers
 * file attributes in memory. FindFirstFileW reads the whole listing at once into a sorted,
 * heap-allocated search whose address is the handle. FindNextFileW steps through that snapshot, so
 * files created later do not show up, and FindClose frees it. The attribute calls share one map
 * keyed by host path under a mutex, and leave the host file's own attributes alone.
 */
#include "platform/win32/file_search.h"

#include "platform/win32/code_pages.h"
#include "platform/win32/error_codes.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Search {
    std::vector<std::u16string> names;
    size_t next = 0;
};

std::mutex gAttributesLock;
std::map<std::string, DWORD> gAttributes;

// Folds ASCII letters only; other characters have to match exactly.
char16_t folded(char16_t c) {
    return c < 128 ? static_cast<char16_t>(std::tolower(static_cast<int>(c))) : c;
}

/// Whether `name` matches `pattern` ('*' any run, '?' one character).
bool matches(std::u16string_view pattern, std::u16string_view name) {
    size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || folded(pattern[p]) == folded(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            // Remembers the latest star and lets it take nothing at first; on a later mismatch the
            // branch below gives it one more character and tries again. With "*.pfm" and "a.b.pfm"
            // the star takes "a", the dot matches, 'p' fails against 'b', and the star grows until
            // it holds "a.b".
            star = p++;
            resume = n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // Stars left at the end match an empty rest, so "a*" accepts "a".
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

bool fill(Search& search, WIN32_FIND_DATAW* found) {
    while (search.next < search.names.size()) {
        const std::u16string& name = search.names[search.next++];
        // The buffer also holds the NUL, which clearing the struct provides, so the longest name
        // handed out has 259 characters.
        if (name.size() >= MAX_PATH)
            continue;
        *found = {};
        found->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
        std::copy(name.begin(), name.end(), found->cFileName);
        return true;
    }
    return false;
}

}  // namespace

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* found) {
    if (!pattern || !found) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string full(pattern);
    const size_t separator = full.find_last_of(u"\\/");
    const std::u16string directory = separator == std::u16string::npos ? u"." : full.substr(0, separator);
    const std::u16string filePattern = separator == std::u16string::npos ? full : full.substr(separator + 1);
    auto search = std::make_unique<Search>();
    std::error_code error;
    for (fs::directory_iterator it(hostPath(directory), error), end; !error && it != end; it.increment(error)) {
        const std::u16string name = widenText(it->path().filename().string(), CP_UTF8);
        if (it->is_regular_file(error) && matches(filePattern, name))
            search->names.push_back(name);
    }
    // The directory iterator promises no order; sorting makes the sequence repeatable.
    std::sort(search->names.begin(), search->names.end());
    if (!fill(*search, found)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // Ownership passes to the caller until FindClose; on the failing path above, the unique_ptr
    // frees the search.
    return search.release();
}

BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) {
    if (!search || search == INVALID_HANDLE_VALUE || !found || !fill(*static_cast<Search*>(search), found)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE search) {
    if (!search || search == INVALID_HANDLE_VALUE)
        return FALSE;
    delete static_cast<Search*>(search);
    return TRUE;
}

DWORD GetFileAttributesW(const WCHAR* path) {
    if (!path)
        return INVALID_FILE_ATTRIBUTES;
    const std::string file = hostPath(path);
    std::error_code error;
    if (!fs::exists(file, error))
        return INVALID_FILE_ATTRIBUTES;
    const std::lock_guard<std::mutex> hold(gAttributesLock);
    const auto recorded = gAttributes.find(file);
    return recorded != gAttributes.end() ? recorded->second : FILE_ATTRIBUTE_NORMAL;
}

BOOL SetFileAttributesW(const WCHAR* path, DWORD attributes) {
    if (!path)
        return FALSE;
    const std::string file = hostPath(path);
    std::error_code error;
    if (!fs::exists(file, error)) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    const std::lock_guard<std::mutex> hold(gAttributesLock);
    // Zero is stored as FILE_ATTRIBUTE_NORMAL, so a later read does not answer 0.
    gAttributes[file] = attributes == 0 ? FILE_ATTRIBUTE_NORMAL : attributes;
    return TRUE;
}
