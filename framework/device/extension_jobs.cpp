// A job's side of the extensions: each extension's job module loaded and
// started at document start, its strings gathered into the document
// commands' bundles, its bytes around each page, and every module finished
// and freed at document end.
#include "framework/device/extension_manager.h"

#include "framework/core/writer_classes.h"
#include "framework/device/extension_commands.h"
#include "framework/device/extension_interface.h"
#include "framework/device/extension_lists.h"
#include "framework/device/printer_instance.h"
#include "framework/services/dynamic_library.h"
#include "framework/services/string_conversion.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/string_attribute.h"

#include <vector>

using namespace extension;

namespace {

// Passed to each job module's entry point together with the table it is to fill.
constexpr DWORD kJobVersion = 2;

}  // namespace

// The order matters: slots are emptied, the context is filled, descriptions are read, then modules
// are loaded, started and asked for strings. Modules receive this manager when they start and may
// call the services at once, so the context has to be complete by then.
void GExtensionManager::documentStart(MPersistent* command) {
    for (size_t slot = 0; slot < kSlots; ++slot) {
        // The old table goes before its library is freed, so no function pointer outlives the code
        // it points into.
        fJobTables[slot] = std::make_unique<ExtensionJobTable>();
        fJobModules[slot].reset();
        fDescriptions[slot].reset();
        fRequestFlags[slot] = ExtensionRequest::kNone;
    }
    ExtensionContext& context = *fContext;
    context.owner = &fOwner;
    context.writerStage = fOwner.pdlWriter();
    context.currentCommand = command;
    context.documentSettings.reset(fOwner.documentSettings());
    context.descriptions = {};
    context.dataBlocks = {};
    context.count = 0;
    fCount = 0;
    // If the section does not open, the slots stay empty and the count stays 0, so the loading
    // step below finds no description and loads nothing.
    if (openExtensionSection() == 1)
        readExtensions();
    loadJobModules();
    startJobModules();
    if (command) {
        collectStrings(*command, ExtensionRequest::kDocumentStartLines, setting::extensionJobLines);
        collectStrings(*command, ExtensionRequest::kDocumentStartBytes, setting::extensionWriterBytes);
    }
}

// Fills the slots from two lists: descriptions from the extension section, private data from the
// document settings. Both are placed by the index stored in the entry, not by list position, so an
// entry with index 3 lands in slot 3 even when it comes first.
void GExtensionManager::readExtensions() {
    ExtensionContext& context = *fContext;
    if (MPersistent* list = fExtensionSection->findById(setting::extensionList)) {
        for (MPersistent* entry : entriesOf(*list)) {
            const std::optional<SHORT> index = indexOf(entry);
            // An entry without an index, or with one outside 0 to kSlots - 1, is passed over; the
            // check keeps the array accesses below in range.
            if (!index || *index < 0 || *index >= static_cast<SHORT>(kSlots))
                continue;
            // With a repeated index the later entry replaces the earlier one. The context holds
            // only a plain pointer to the description owned here, so it has to be set again after
            // each replacement.
            fDescriptions[*index] = descriptionOf(*entry);
            context.descriptions[*index] = fDescriptions[*index].get();
            ++fCount;
        }
    }
    context.count = fCount;
    // itemOf passes a null group on as null, so a missing group or list simply leaves the data
    // blocks empty.
    MPersistent* data = itemOf(itemOf(fOwner.documentSettings(), setting::extensionDataGroup), setting::extensionDataList);
    for (MPersistent* entry : data ? entriesOf(*data) : std::vector<MPersistent*>()) {
        const std::optional<SHORT> index = indexOf(entry);
        const RWCString* bytes = textOf(entry->findById(setting::extensionData));
        // The bytes are copied by length, so zero bytes inside the private data survive.
        if (index && *index >= 0 && *index < static_cast<SHORT>(kSlots) && bytes)
            context.dataBlocks[*index] = std::string(bytes->data(), bytes->length());
    }
}

namespace {

// A job module is looked for in the driver's directory, never along the
// library search path, where another file of the same name could stand in.
// A kernel image is named alone: the library adds the engine's directory.
std::u16string jobModulePath(const std::string& file) {
#ifdef PD_KERNEL
    std::u16string name;
    toWideString(file, name);
    return name;
#else
    return modulePath(file);
#endif
}

}  // namespace

// Loads a library only for a described slot that has the job module flag and a file name. The
// library's entry point then fills the slot's table, through which all later calls to the module
// go.
void GExtensionManager::loadJobModules() {
    for (size_t slot = 0; slot < kSlots; ++slot) {
        const ExtensionDescription* description = fDescriptions[slot].get();
        if (!description || !(description->flags & ExtensionDescription::kJobModule))
            continue;
        const std::string file = fieldText(description->jobModule);
        if (file.empty())
            continue;
        fJobModules[slot] = std::make_unique<GDynamicLibrary>(jobModulePath(file));
        // The entry point is called only if the library loaded. When it answers nonzero, whatever
        // it wrote is wiped, so later steps see null functions and skip the slot; the library
        // itself stays loaded until document end.
        if (fJobModules[slot]->load() &&
            fJobModules[slot]->callWithTwoArguments(kEntryPoint, kJobVersion, fJobTables[slot].get()) != 0)
            *fJobTables[slot] = {};
    }
}

// Each module writes the set of requests it wants to be asked into its slot's flags. A module that
// has no start function or answers nonzero is left with no flags and is therefore asked nothing,
// but its finish function is still called at document end.
void GExtensionManager::startJobModules() {
    for (size_t slot = 0; slot < kSlots; ++slot) {
        const ExtensionJobTable& table = *fJobTables[slot];
        fRequestFlags[slot] = ExtensionRequest::kNone;
        if (table.start && table.start(ZQDrv_QueryInterface, &fRequestFlags[slot], this) != 0)
            fRequestFlags[slot] = ExtensionRequest::kNone;
    }
}

// Asks the modules in slot order, skipping those that have no request function or did not ask for
// this request, and hands each successful answer to `take`.
template <class Take>
void GExtensionManager::askModules(DWORD request, Take take) {
    for (size_t slot = 0; slot < kSlots; ++slot) {
        const ExtensionJobTable* table = fJobTables[slot].get();
        if (!table || !table->request || !(fRequestFlags[slot] & request))
            continue;
        const BYTE* data = nullptr;
        WORD length = 0;
        if (table->request(request, &data, &length, this) != 0)
            continue;
        // A module that answers a length without bytes gave nothing.
        take(data ? data : nullptr, data ? length : WORD{0});
        // The bytes are lent by the module until this call, so `take` must be done with them when
        // it returns. Release also follows a successful answer without bytes, but not a failed
        // request.
        if (table->release)
            table->release(data, this);
    }
}

// Gathers one string per answering module into a composite with the given id. A successful answer
// without bytes still adds an empty string.
void GExtensionManager::collectStrings(MPersistent& command, DWORD request, DWORD compositeId) {
    auto composite = std::make_unique<GAttributeComposite>(compositeId);
    askModules(request, [&](const BYTE* data, WORD length) {
        const auto* bytes = reinterpret_cast<const char*>(data);
        composite->add(new GStringAttribute(RWCString(bytes ? std::string(bytes, length) : std::string()), 0));
    });
    const GExtensionCommands* commands = GExtensionCommands::installed();
    // Ownership leaves the unique_ptr only here. With no strings or no installed commands, the
    // composite is freed on return.
    if (composite->entries() > 0 && commands)
        commands->addToBundle(command, composite.release());
}

void GExtensionManager::documentEnd(MPersistent* command) {
    fContext->currentCommand = command;
    if (command) {
        collectStrings(*command, ExtensionRequest::kDocumentEndLines, setting::extensionJobLines);
        collectStrings(*command, ExtensionRequest::kDocumentEndBytes, setting::extensionWriterBytes);
    }
    // Finishing has a loop of its own, after the strings are collected, so every finish function
    // runs while all modules are still loaded and all descriptions are still in place.
    for (size_t slot = 0; slot < kSlots; ++slot) {
        if (fJobTables[slot] && fJobTables[slot]->finish)
            fJobTables[slot]->finish(this);
    }
    for (size_t slot = 0; slot < kSlots; ++slot) {
        // The table goes before the library its functions live in, and the context's plain pointer
        // is cleared along with the description it refers to.
        fJobTables[slot].reset();
        fDescriptions[slot].reset();
        fContext->descriptions[slot] = nullptr;
        fJobModules[slot].reset();
    }
    // The command lives no longer than the operation that handed it over.
    fContext->currentCommand = nullptr;
}

// Module bytes follow the command at page start and precede it at page end. With modules A and B
// answering, the results are command, A, B here and A, B, command in pageEnd.
MPersistent* GExtensionManager::pageStart(MPersistent* command, int second) {
    return wrapPageCommand(command, second ? ExtensionRequest::kPageStartSecond : ExtensionRequest::kPageStartFirst,
                           true);
}

MPersistent* GExtensionManager::pageEnd(MPersistent* command, int second) {
    return wrapPageCommand(command, second ? ExtensionRequest::kPageEndSecond : ExtensionRequest::kPageEndFirst,
                           false);
}

// Returns either the command itself or a new composite around it, so the caller must go on with
// the returned pointer. Without a command or installed commands, the modules are not asked at all.
MPersistent* GExtensionManager::wrapPageCommand(MPersistent* command, DWORD mask, bool commandFirst) {
    fContext->currentCommand = command;
    const GExtensionCommands* commands = GExtensionCommands::installed();
    if (!command || !commands)
        return command;
    // A page start command is made self-contained even if no module adds bytes; a page end command
    // only when it is really wrapped.
    if (commandFirst)
        commands->makeSelfContained(*command);
    const MPersistent* writer = fContext->writerStage;
    // The Lynxel test comes first and wins if a writer is of both kinds. A missing writer or one
    // of another kind gives 0.
    const RWClassID target = writer && writer->isKindOf(writerclass::kLynxel) ? writerclass::kLynxel
                             : writer && writer->isKindOf(writerclass::kPcl5e) ? writerclass::kPcl5e
                                                                                : 0;
    std::vector<MPersistent*> passThrough;
    askModules(mask, [&](const BYTE* data, WORD length) {
        if (MPersistent* bytes = commands->newPassThrough(data, length, target))
            passThrough.push_back(bytes);
    });
    // With nothing to add, the command goes back unwrapped and no composite is created.
    if (passThrough.empty())
        return command;
    MPersistent* composite = commands->newCommandComposite();
    if (commandFirst)
        composite->add(command);
    for (MPersistent* bytes : passThrough)
        composite->add(bytes);
    if (!commandFirst) {
        commands->makeSelfContained(*command);
        composite->add(command);
    }
    return composite;
}
