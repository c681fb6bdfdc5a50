// The platform services: everything the framework needs of the operating
// system goes through one process-wide object. The base implements what
// does not touch the system (lazily created locks, unique temporary names,
// the version query, fixed answers); a platform layer derives the rest, and
// each module derives its final flavour from that.
//
// Lifetime: constructing a factory makes it the installed instance and the
// exit-time owner, deleting the previous owner; the owner is deleted at
// process exit. A factory must therefore be made with new and never kept
// past the construction of the next one.
//
// Ownership: every `create…` and `new…` operation answers an object the
// caller owns, or null. Strings are wide; paths are platform paths.
#pragma once

#include "framework/core/lock.h"
#include "framework/settings/compact_codec.h"
#include "framework/services/date_time.h"
#include "framework/services/os_version.h"
#include "framework/services/output_channel.h"
#include "framework/services/stream_reader.h"
#include "framework/services/stream_writer.h"
#include "platform/win32/module_loader.h"
#include "platform/win32/windows_types.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class GBitmapFontManager;
class GFontDataReader;
class GFontMetrics;
class GLocaleInfo;
class MPersistent;
class GPrinterDataAccess;
class GPrinterInstance;
class GPrinterRecord;
class GRenderDevice;
class GResourceDictionary;
class GTTFontFileReader;
class GUnicodeConverter;

class GOSFactory {
public:
    GOSFactory();
    virtual ~GOSFactory();
    GOSFactory(const GOSFactory&) = delete;
    GOSFactory& operator=(const GOSFactory&) = delete;

    /// The installed instance, or null.
    static GOSFactory* instance();

    /// The printer instance of a new per-printer session (user-interface
    /// modules) or device (graphics modules), or null where the module has
    /// none.
    /// The caller owns the new object.
    virtual GPrinterInstance* createSession(const GPrinterRecord& record) = 0;
    virtual GPrinterInstance* createRenderDevice(const GPrinterRecord& record) = 0;
    /// The printer instance of an object `createSession` or
    /// `createRenderDevice` made: the object itself.
    virtual GPrinterInstance* instanceFor(GPrinterInstance* object) { return object; }
    virtual GTTFontFileReader* createFontFileReader(const void* fontSource) = 0;
    /// The resource dictionary of a new rendering device, or null.
    virtual GResourceDictionary* createResourceDictionary(GRenderDevice* device) = 0;

    /// The local time, the time moved to UTC and local minus UTC in minutes;
    /// answers 1, or 0 when there is no time.
    virtual int currentTime(GDateTime& local, GDateTime& adjusted, SHORT& offsetMinutes) = 0;
    /// Does nothing.
    virtual void idle() {}
    /// Local time minus UTC in minutes, as a job's DEVMODE carries it; the
    /// base keeps nothing.
    virtual void setTimeOffset(SHORT) {}

    virtual std::unique_ptr<GOutputChannel> createSpoolerChannel(GRenderDevice* device, const std::u16string& name,
                                                                 DWORD mask) = 0;
    /// The detected version, all fields 0 when detection fails.
    virtual GOSVersion osVersion();
    virtual GBitmapFontManager* createBitmapFontManager() = 0;
    /// A reader of the font data of mass-storage device `device` (0 to 9) of
    /// the instance's printer, or null when there is none to read.
    virtual std::unique_ptr<GFontDataReader> createFontDataReader(const GPrinterInstance* instance, int device);
    virtual GFontMetrics* createFontMetrics() = 0;
    virtual GUnicodeConverter* createCodePageConverter() = 0;

    virtual std::unique_ptr<GStreamReader> createMemoryInputStream(const BYTE* data, DWORD size, int kind) = 0;
    virtual std::unique_ptr<GStreamReader> createFileInputStream(const std::u16string& path, int kind) = 0;
    virtual std::unique_ptr<GStreamWriter> createMemoryOutputStream(BYTE* buffer, DWORD size, int kind) = 0;
    virtual std::unique_ptr<GStreamWriter> createFileOutputStream(const std::u16string& path, int kind) = 0;

    /// Fills an empty holder with a new lock, under the process-wide lock so
    /// that two first users make one lock. A lock failure is critical.
    virtual void ensureLock(GLockHolder& holder);
    virtual void setModuleHandle(HMODULE module) { fModuleHandle = module; }
    virtual HMODULE moduleHandle() const { return fModuleHandle; }

    virtual std::u16string settingsFilePath(const GPrinterInstance* instance) = 0;
    virtual GLocaleInfo* createLocaleInfo() = 0;
    /// The user's country code from the locale information: 1 and the code,
    /// or 0 when there is none.
    virtual int userCountry(LONG& country);
    virtual std::u16string tempDirectory(const GPrinterInstance* instance) = 0;
    /// Every directory for temporary files, in the order a user of one tries
    /// them when one cannot serve; the first is `tempDirectory`'s.
    virtual std::vector<std::u16string> tempDirectories(const GPrinterInstance* instance) {
        return {tempDirectory(instance)};
    }
    virtual std::u16string moduleDirectory() = 0;

    /// The directory joined with the template whose every '&' is replaced by
    /// a random base-36 digit, for a name no file has. With `create` set the
    /// file is created as well, exclusively, so that no other caller can take
    /// the same name. Answers an empty name when no free name was found.
    virtual std::u16string uniqueTempName(const std::u16string& directory, const std::u16string& nameTemplate,
                                          int create);
    virtual void seedRandom() = 0;
    /// 0 to 32767.
    virtual int random() = 0;
    virtual bool fileExists(const std::u16string& path) = 0;
    /// Creates an empty file; fails when the file exists already.
    virtual bool createEmptyFile(const std::u16string& path) = 0;
    virtual WCHAR pathSeparator() const { return u'\\'; }
    virtual std::u16string tempNameTemplate() const { return u"&&&&&&&&.&&&"; }

    virtual void* allocate(std::size_t size) { return ::operator new(size); }
    virtual void deallocate(void* block) { ::operator delete(block); }
    virtual void setEngineVersion(DWORD) {}

    virtual std::unique_ptr<GPrinterDataAccess> createPrinterDataWriter(const GPrinterInstance* instance) = 0;
    /// Printer-data writes answer 1 on success, else 0.
    virtual int setPrinterDataNumber(const GPrinterInstance* instance, const std::u16string& name, DWORD value) = 0;
    virtual int setPrinterDataString(const GPrinterInstance* instance, const std::u16string& name,
                                     const std::u16string& text) = 0;
    virtual int writeNamedData(const GPrinterInstance* instance, const std::u16string& name, const BYTE* data,
                               DWORD size) = 0;
    /// Stores the object whole under `name` in the printer's data: in the
    /// compact encoding when the printer asks for it (never "ZEZBinPool",
    /// whose devices the encoding does not carry), else in the framework's
    /// form. The object stays the caller's. Answers the write's result, or 0
    /// when no buffer of up to six times the object's stored size holds it.
    virtual int storeObject(const GPrinterInstance* instance, const std::u16string& name, const MPersistent* object);
    /// Printer-data reads answer the default unless the value is there with
    /// the right type.
    virtual DWORD printerDataNumber(const GPrinterInstance* instance, const std::u16string& name, DWORD fallback) = 0;
    virtual std::u16string printerDataString(const GPrinterInstance* instance, const std::u16string& name,
                                             const std::u16string& fallback) = 0;
    /// Reads a block kept by `writeNamedData`: 1 and its size in `*size`; with
    /// no buffer, 1 and the room it needs; with too small a buffer, 0 and the
    /// room it needs; 0 when the block is missing or damaged.
    virtual int readNamedData(const GPrinterInstance* instance, const std::u16string& name, BYTE* buffer,
                              DWORD capacity, DWORD* size) = 0;
    /// Reads a whole block kept by `writeNamedData` in one go under the
    /// printer's lock: 1 and the bytes, else 0 (missing or damaged). A block
    /// sized by one read and fetched by another may have changed between
    /// them; this one is read as one writer left it.
    virtual int readWholeNamedData(const GPrinterInstance* instance, const std::u16string& name,
                                   std::vector<BYTE>& bytes) = 0;
    /// Restores an object stored by `storeObject`, its block read once with
    /// `readWholeNamedData`: mode 0 reads the raw form the store writes, any
    /// other mode the portable text form. Null when the data is missing,
    /// empty or damaged; the caller owns the object.
    virtual std::unique_ptr<MPersistent> restoreObject(const GPrinterInstance* instance, const std::u16string& name,
                                                       int mode);
    /// What `change` makes of the object stored under `name` (handed null
    /// when none is, or it is damaged), stored in its place with the
    /// printer's data lock held from the read to the write: no other
    /// writer's store falls between them. Answers the store's result, 0
    /// also when the lock cannot be taken.
    using StoredObjectChange = std::function<std::unique_ptr<MPersistent>(std::unique_ptr<MPersistent> stored)>;
    int updateObject(const GPrinterInstance* instance, const std::u16string& name, const StoredObjectChange& change);

    virtual std::u16string machineRegistryString(const std::u16string& key, const std::u16string& value,
                                                 const std::u16string& fallback) = 0;
    virtual DWORD machineRegistryNumber(const std::u16string& key, const std::u16string& value, DWORD fallback) = 0;
    virtual bool machineRegistryKeyExists(const std::u16string& key) = 0;
    virtual std::u16string userRegistryString(const std::u16string& key, const std::u16string& value,
                                              const std::u16string& fallback) = 0;
    virtual DWORD userRegistryNumber(const std::u16string& key, const std::u16string& value, DWORD fallback) = 0;
    virtual bool userRegistryKeyExists(const std::u16string& key) = 0;

    /// Whether the writers must drop one of their document flags; no platform
    /// asks for it.
    virtual int vetoesDocumentFlag() { return 0; }

    virtual std::unique_ptr<GLock> newLock() = 0;
    /// The lock the printer's data blocks are read and written under,
    /// shared with every process that opens the printer; it may be taken
    /// again by the thread that holds it. Null when the printer cannot be
    /// reached.
    virtual std::unique_ptr<GLock> printerDataLock(const GPrinterInstance* instance) = 0;
    /// The printer handle the instance's device holds, or null.
    virtual HANDLE printerHandle(const GPrinterInstance* instance) = 0;

protected:
    /// The platform layer makes the process-wide lock once its `newLock`
    /// can run, that is, in its own constructor.
    void createProcessLock() { fProcessLock = newLock(); }

    /// The module directory, once the platform layer has computed it.
    std::u16string fModuleDirectory;

private:
    /// Whether the object under `name` of that printer takes the compact
    /// encoding.
    static bool storesCompact(const GPrinterInstance* instance, const std::u16string& name);
    /// Writes the object in its stored form into a buffer of `capacity`
    /// bytes: 1 and the bytes when it fits, 0 when it does not, -1 when it
    /// cannot be written at all.
    int writeStoredForm(const GPrinterInstance* instance, const std::u16string& name, const MPersistent& object,
                        std::vector<BYTE>& buffer, DWORD& written);

    GCompactCodec fCodec;
    HMODULE fModuleHandle = nullptr;
    std::unique_ptr<GLock> fProcessLock;
};
