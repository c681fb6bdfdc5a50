// The module-wide registry of printer instances: it hands each device (in a
// graphics module) and each per-printer session (in a user-interface module)
// out under a handle, creates the instances through the platform services,
// fills them from the printer's data file, and keeps the last closed
// instance of each kind so that reopening the same printer costs nothing.
//
// Handles come from a counter per table: never 0, never one that is still
// registered, so an instance at a freed address never takes a stale handle.
// An instance closed is cached only for the same printer (same printer and
// driver names): another printer of the same driver keeps different trays,
// bins and accessories.
//
// Ownership: the tables and the caches own their instances; `openDevice`,
// `device`, `openSession` and `session` answer borrowed objects, valid until
// their handle is closed. Records handed in are consumed.
//
// Threads: the graphics engine and the spooler call in on their own threads.
// A session lock and a device lock, made through the platform services when
// the server is constructed, each guard one table and its cache; no operation
// holds both. Instances are made and loaded outside the locks. The server is
// made after the platform services are installed.
//
// Lifetime: constructing a server makes it the current one and the
// exit-time owner, deleting the previous owner; it installs itself as the
// driver-server link of the platform services while it exists.
#pragma once

#include "framework/core/lock.h"
#include "framework/services/driver_server_link.h"
#include "platform/win32/windows_types.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class GPrinterInstance;
class GPrinterRecord;
class GRenderDevice;
class GUISession;

class GDriverServer final : public GDriverServerLink {
public:
    /// Error id reported for a handle that is not registered.
    static constexpr DWORD kUnknownHandle = 501;

    GDriverServer();
    ~GDriverServer() override;
    GDriverServer(const GDriverServer&) = delete;
    GDriverServer& operator=(const GDriverServer&) = delete;

    /// Constructs the server when none exists; answers the current one.
    static GDriverServer* create();
    /// The current server, or null.
    static GDriverServer* instance();

    /// The device of the printer `record` names, registered under `handle`;
    /// null (nothing registered, `handle` untouched) when none can be made
    /// or the printer's data file cannot be read.
    GRenderDevice* openDevice(std::unique_ptr<GPrinterRecord> record, DWORD& handle);
    /// The device registered under `handle`, or null.
    GRenderDevice* device(DWORD handle);
    /// Caches the device's instance (deleting the one cached before); an
    /// unknown handle is reported (501) and ignored. Closing the last device
    /// calls the last-close hook, once, with the device lock held.
    void closeDevice(DWORD handle);
    /// What runs when the last device closes (the font pool empties itself
    /// there); null for nothing. It must not call back into the server.
    /// Answers the hook it replaces.
    using LastCloseHook = void (*)();
    static LastCloseHook setLastCloseHook(LastCloseHook hook);
    /// 1 and the handle under which `instance` is registered as a device, else 0.
    int deviceHandleOf(DWORD& handle, const GPrinterInstance* instance);

    GUISession* openSession(std::unique_ptr<GPrinterRecord> record, DWORD& handle);
    GUISession* session(DWORD handle);
    /// The printer instance of the session registered under `handle`, or null.
    GPrinterInstance* sessionInstance(DWORD handle);
    void closeSession(DWORD handle);
    int sessionHandleOf(DWORD& handle, const GPrinterInstance* instance);

    /// Deletes both cached instances; 1 when there was one.
    int releaseCached();
    /// Deletes every registered session and device (the devices first release
    /// their job objects).
    void releaseAll();
    /// From now on closed instances are deleted instead of cached, and
    /// unknown handles are no error, until the last device closes.
    void setShuttingDown() override;
    /// Frees the caches, else asks the sessions, then the devices, to release
    /// memory; 1 when something was freed.
    int freeMemory() override;

    DWORD deviceCount() const;
    DWORD sessionCount() const;

private:
    static constexpr size_t kBuckets = 64;

    struct Entry {
        DWORD handle;
        std::unique_ptr<GPrinterInstance> instance;
    };

    struct Table {
        GLockHolder lock;
        std::array<std::vector<Entry>, kBuckets> buckets;
        DWORD count = 0;
        DWORD nextHandle = 1;
        std::unique_ptr<GPrinterInstance> cached;
        bool isDevices = false;
    };

    /// Holds a table's lock; a failure to take or release it is critical.
    class Guard {
    public:
        explicit Guard(const Table& table);
        ~Guard();
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;

    private:
        GLock* fLock;
    };

    GPrinterInstance* open(Table& table, std::unique_ptr<GPrinterRecord> record, DWORD& handle);
    /// The cached instance when it stands for the printer `record` names.
    std::unique_ptr<GPrinterInstance> reuseCached(Table& table, const GPrinterRecord& record);
    std::unique_ptr<GPrinterInstance> createInstance(const Table& table, const GPrinterRecord& record);
    static bool loadPrinterSettings(GPrinterInstance& instance);
    void close(Table& table, DWORD handle);
    GPrinterInstance* find(Table& table, DWORD handle);
    int handleOf(Table& table, DWORD& handle, const GPrinterInstance* instance);
    /// Registers under the next free handle; the table's lock is held.
    DWORD enter(Table& table, std::unique_ptr<GPrinterInstance> instance);
    static std::unique_ptr<GPrinterInstance> takeOut(Table& table, DWORD handle);
    static std::vector<std::unique_ptr<GPrinterInstance>> takeAll(Table& table);
    static int askToReleaseMemory(Table& table);

    Table fSessions;
    Table fDevices;
    std::atomic<int> fShuttingDown{0};
};
