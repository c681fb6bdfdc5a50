/*
 * Answers the calls by which a host asks for property pages, has them built and has them torn
 * down. UI_INITIALIZE checks the record, loads the resource module, attaches a context and fills
 * the page entries; UI_DESTROY deletes the pages, then the context, and gives the module back. The
 * context pointer in the record tells whether anything is held, so openContext() and
 * closeContext() have to stay paired.
 */
#include "ui/pages/ui_extension_exports.h"

#include "framework/device/printer_instance.h"
#include "ui/pages/auto_configuration_copy.h"
#include "ui/pages/duplex_instructions.h"
#include "ui/pages/page_builders.h"
#include "ui/sheet/resource_module.h"
#include "ui/sheet/ui_context.h"
#include "winnt40/page_record.h"
#include "winnt40/ui_data.h"

namespace {

constexpr WORD kInterfaceVersion = 2;
constexpr WORD kInstructionsCode = 0x789A;
constexpr WORD kDocumentEntries = 5;
constexpr WORD kDeviceEntries = 2;
constexpr int kHasHelp = 1;

/// No exception leaves towards the glue: it answers `failure`.
template <class Body>
WORD answerOrFail(WORD failure, Body body) noexcept {
    try {
        return body();
    } catch (...) {
        return failure;
    }
}

// The size must agree exactly: a record of another layout is turned away before any other field is
// read.
bool isRecord(const GUIData* record) {
    return record && record->size == sizeof(GUIData);
}

/// Loads the resource module and makes the record's context; false (and
/// nothing held) when the resource module cannot be had.
bool openContext(GUIData& record) {
    const std::u16string path = record.instance ? record.instance->dataFilePath() : std::u16string();
    if (!loadResourceModule(path)) {
        freeResourceModule();
        return false;
    }
    auto context = std::make_unique<GUIContext>(&record);
    // The host's hook is looked up in the record at each call and may be null, in which case the
    // message is dropped.
    context->setHostCallback([](HWND window, UINT message, WPARAM wParam, LPARAM lParam, GUIData* copy) {
        if (copy && copy->dlgProcHook)
            copy->dlgProcHook(window, message, wParam, lParam, copy);
    });
    // The record owns the context from here until closeContext() deletes it.
    record.uiContext = context.release();
    return true;
}

// Without a context this does nothing, so it may be called before the first openContext() or twice
// in a row, and the module is freed once for each context.
void closeContext(GUIData& record) {
    if (!record.uiContext)
        return;
    delete record.uiContext;
    record.uiContext = nullptr;
    freeResourceModule();
}

/// The entry's page record keeps the page from now on; an entry without
/// one cannot, and the page goes at once.
template <class Page>
Page* place(const PROPSHEETPAGEW& entry, std::unique_ptr<Page> page) {
    const auto* pageRecord = reinterpret_cast<const GHostPageRecord*>(entry.lParam);
    if (pageRecord && pageRecord->page == page.get())
        return page.release();
    return nullptr;
}

// This is the number reported to the host, which is larger than the number filled: 5 against 4 for
// a document sheet and 2 against 1 for a device sheet. A sheet of both kinds reports 7 and fills
// 5.
WORD entriesFor(DWORD sheetKind) {
    WORD count = 0;
    if (isDocumentSheet(sheetKind))
        count += kDocumentEntries;
    if (isDeviceSheet(sheetKind))
        count += kDeviceEntries;
    return count;
}

/// How many entries the builders fill, which must fit the copy's count.
WORD filledFor(DWORD sheetKind) {
    return static_cast<WORD>((isDocumentSheet(sheetKind) ? 4 : 0) + (isDeviceSheet(sheetKind) ? 1 : 0));
}

// `index` is the first entry of this module's share. On a sheet of both kinds starting at 0, the
// document pages take entries 0 to 3 and the device page entry 4.
void buildPages(GUIData& record, WORD index) {
    GUIContext* context = record.uiContext;
    PROPSHEETPAGEW* entries = record.pages;
    GPropertyPage* finishing = nullptr;
    if (isDocumentSheet(record.sheetKind)) {
        const MPersistent* writer = record.instance ? record.instance->pdlWriter() : nullptr;
        finishing = place(entries[index], buildFinishingPage(&entries[index], context, kHasHelp, writer));
        place(entries[index + 1], buildEffectsPage(&entries[index + 1], context, kHasHelp));
        place(entries[index + 2], buildPaperPage(&entries[index + 2], context, kHasHelp));
        place(entries[index + 3], buildBasicsPage(&entries[index + 3], context, kHasHelp));
        index = static_cast<WORD>(index + 4);
    }
    if (isDeviceSheet(record.sheetKind))
        place(entries[index], buildConfigurePage(&entries[index], context, kHasHelp));
    // Comes last because the constraints take the finishing page, which is null on a sheet without
    // document pages or when its entry did not keep the page.
    buildConstraints(context, finishing);
}

WORD initialize(GUIData& record, WORD value) {
    // `value` has two uses: this code asks for the duplex instructions, and otherwise it is the
    // index of the first entry to fill.
    if (value == kInstructionsCode) {
        closeContext(record);
        if (!openContext(record))
            return 0;
        return static_cast<WORD>(showDuplexInstructions(*record.uiContext));
    }
    const WORD count = entriesFor(record.sheetKind);
    // A call without a page array only asks for the count; nothing is loaded or built.
    if (!record.pages || count == 0)
        return count;
    // The entries of this module's share end at the copy's page count.
    if (value > record.pageCount || filledFor(record.sheetKind) > record.pageCount - value)
        return 0;
    // A second call on the same record lets go of the earlier context first, which openContext()
    // would otherwise overwrite.
    closeContext(record);
    if (!openContext(record))
        return 0;
    buildPages(record, value);
    return count;
}

}  // namespace

extern "C" WORD UI_INTERFACEVERSION() {
    return kInterfaceVersion;
}

extern "C" WORD UI_INITIALIZE(GUIData* record, WORD value) {
    return answerOrFail(0, [&] { return isRecord(record) ? initialize(*record, value) : WORD{0}; });
}

// The resource module's handle is fetched before closeContext() frees the module, because it is
// what marks this module's entries among those in the array. The pages go before the context they
// were built with.
extern "C" WORD UI_DESTROY(GUIData* record) {
    return answerOrFail(0, [&] {
        if (!isRecord(record))
            return WORD{0};
        const HMODULE resources = resourceModule();
        for (WORD i = 0; resources && record->pages && i < record->pageCount; ++i) {
            auto* pageRecord = reinterpret_cast<GHostPageRecord*>(record->pages[i].lParam);
            if (record->pages[i].hInstance == resources && pageRecord) {
                delete pageRecord->page;
                // Cleared so that a repeated call finds null here, which delete ignores.
                pageRecord->page = nullptr;
            }
        }
        closeContext(*record);
        return WORD{0};
    });
}

extern "C" WORD UI_CONFIGTOSETTINGS(GUIData* record) {
    return answerOrFail(0, [&] { return isRecord(record) ? copyAutoConfiguration(*record) : WORD{0}; });
}

// Answers 0 without looking at the record.
extern "C" WORD UI_SETTINGSTOCONFIG(GUIData*) {
    return 0;
}
