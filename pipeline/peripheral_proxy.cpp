#include "pipeline/peripheral_proxy.h"

#include "framework/core/embedded_object.h"
#include "framework/services/string_conversion.h"
#include "pipeline/command.h"
#include "platform/toolsh/object_io.h"
#include "platform/toolsh/wstring.h"

namespace {

constexpr LONG kPeripheralProxyVersion = 1;
constexpr LONG kLoadForLife = 1;
constexpr LONG kLoadPerCommand = 0;

struct Exports {
    const char16_t* create;
    const char16_t* destroy;
};

constexpr Exports kExportsByKind[] = {
    {u"_C_GENERIC_ADDON", u"_D_GENERIC_ADDON"},
    {u"_C_PCLXL_ADDON", u"_D_PCLXL_ADDON"},
    {u"_C_PCL_ADDON", u"_D_PCL_ADDON"},
    {u"_C_PS_ADDON", u"_D_PS_ADDON"},
    {u"_C_PJL_ADDON", u"_D_PJL_ADDON"},
};

}  // namespace

GPeripheralProxy::GPeripheralProxy(std::u16string libraryName, LONG kind, LONG loadMode)
    : fKind(kind), fLoadMode(loadMode), fLibrary(std::move(libraryName)) {
    chooseExports();
    if (fLoadMode == kLoadForLife)
        fAddon.reset(createAddon());
}

GPeripheralProxy::GPeripheralProxy(const GPeripheralProxy& other)
    : GPeripheral(other),
      fAddon(other.fAddon),
      fCreateName(other.fCreateName),
      fDestroyName(other.fDestroyName),
      fKind(other.fKind),
      fLoadMode(other.fLoadMode),
      fLibrary(other.fLibrary) {}

GPeripheralProxy::~GPeripheralProxy() {
    destroyAddon();
}

void GPeripheralProxy::chooseExports() {
    fCreateName.clear();
    fDestroyName.clear();
    if (fKind >= 0 && static_cast<size_t>(fKind) < std::size(kExportsByKind)) {
        fCreateName = kExportsByKind[fKind].create;
        fDestroyName = kExportsByKind[fKind].destroy;
    }
}

GPeripheral* GPeripheralProxy::addon() const {
    return static_cast<GPeripheral*>(fAddon.get());
}

// A per-command proxy holds no add-on between commands, so what counts is
// whether its library has the create export.
bool GPeripheralProxy::canWork() {
    if (fLoadMode != kLoadPerCommand)
        return isLoaded() != 0;
    std::string name;
    toNarrowString(fCreateName, name);
    const bool creates = !fCreateName.empty() && fLibrary.exports(name.c_str());
    fLibrary.unload();
    return creates;
}

GPeripheral* GPeripheralProxy::createAddon() {
    if (!fLibrary.load())
        return nullptr;
    std::string name;
    toNarrowString(fCreateName, name);
    return reinterpret_cast<GPeripheral*>(fLibrary.callWithArgumentList(name.c_str(), {0, 0}));
}

// The add-on's code lives in the library, so the library is unloaded only
// once no add-on of it is left: when somebody else still holds the add-on,
// a copy of it goes back to the library and the library stays loaded.
void GPeripheralProxy::destroyAddon() {
    if (!fAddon)
        return;
    const MPersistent* held = fAddon.get();
    MPersistent* victim = fAddon.handOver();
    std::string name;
    toNarrowString(fDestroyName, name);
    if (fLibrary.exports(name.c_str()))
        fLibrary.callWithArgumentList(name.c_str(), {reinterpret_cast<std::uintptr_t>(victim)});
    else
        delete victim;  // nobody to hand it back to, and its code is still loaded
    if (victim == held)
        fLibrary.unload();
}

GCommand* GPeripheralProxy::process(GCommand* command) {
    if (fAddon && fLibrary.isLoaded())
        return addon()->process(command);
    if (fLoadMode != kLoadPerCommand)
        return command;
    fAddon.reset(createAddon());
    if (fAddon && fLibrary.isLoaded())
        command = addon()->process(command);
    destroyAddon();
    return command;
}

std::uint32_t GPeripheralProxy::binaryStoreSize() const {
    return GPeripheral::binaryStoreSize() + 4 + rwStoreSize(&fLibrary) + wideStoreSize(fCreateName) +
           wideStoreSize(fDestroyName) + 8 + rwStoreSize(fAddon.get());
}

void GPeripheralProxy::saveGuts(RWvostream& out) const {
    GPeripheral::saveGuts(out);
    out << kPeripheralProxyVersion;
    rwWriteObject(out, &fLibrary);
    out << fCreateName << fDestroyName << fLoadMode << fKind;
    rwWriteObject(out, fAddon.get());
}

// A restored proxy holds the add-on that was stored with it (normally none);
// a fresh one is created only when a command needs it.
void GPeripheralProxy::restoreGuts(RWvistream& in) {
    GPeripheral::restoreGuts(in);
    if (!restoreVersion(in, kPeripheralProxyVersion))
        return;
    destroyAddon();
    GDynamicLibrary library;
    if (!restoreEmbedded(in, library))
        return;
    std::u16string createName, destroyName;
    LONG loadMode = 0, kind = 0;
    in >> createName >> destroyName >> loadMode >> kind;
    GPeripheral* stored = in.good() ? rwReadObjectAs<GPeripheral>(in) : nullptr;
    if (in.bad())
        return;
    fLibrary.unload();
    fLibrary = library;
    fCreateName = std::move(createName);
    fDestroyName = std::move(destroyName);
    fLoadMode = loadMode;
    fKind = kind;
    fAddon.reset(stored);
}

bool GPeripheralProxy::equalContents(const MPersistent* other) const {
    if (!GPeripheral::equalContents(other))
        return false;
    const auto& proxy = static_cast<const GPeripheralProxy&>(*other);
    return fLibrary.equalContents(&proxy.fLibrary) && fCreateName == proxy.fCreateName &&
           fDestroyName == proxy.fDestroyName && fKind == proxy.fKind && fLoadMode == proxy.fLoadMode &&
           fAddon.get() == proxy.fAddon.get();
}
