#include "tests/winnt40/test_add_on.h"

#include "platform/user/dialogs.h"
#include "winnt40/extension_ui_manager.h"

#include <string>

namespace {

AddOnScript gScript;
std::string gCalls;

WORD pages(void* first, WORD* count, AddOnPageDescriptor* descriptors, void* query, GExtensionUIManager*) {
    if (!descriptors) {
        gCalls += "COUNT;";
        if (first != count || query)
            return 99;
        *count = gScript.pages;
        return gScript.countAnswer;
    }
    gCalls += "FILL " + std::to_string(*count) + ";";
    for (WORD i = 0; i < *count; ++i)
        descriptors[i] = {gScript.flags, 0, MAKEINTRESOURCEW(static_cast<WORD>(300 + i)), nullptr};
    if (gScript.reportedFill)
        *count = gScript.reportedFill;
    return gScript.fillAnswer;
}

WORD release(GExtensionUIManager*) {
    gCalls += "RELEASE;";
    return static_cast<WORD>(gScript.release);
}

}  // namespace

extern "C" void ScriptAddOn(const AddOnScript* script) {
    gScript = script ? *script : AddOnScript{};
    gCalls.clear();
}

extern "C" const char* AddOnCalls() {
    return gCalls.c_str();
}

extern "C" int ZQExt_QueryInterface(AddOnCallbackTable* table, DWORD version, AddOnCallbackTable* same) {
    gCalls += "QUERY;";
    if (!table || table != same || version != 1)
        return 1;
    *table = {pages, gScript.release >= 0 ? release : nullptr};
    return gScript.refuse;
}
