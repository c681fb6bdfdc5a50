/*
 * Makes render devices and sessions for the tests out of printer records, and answers questions
 * about settings files, country and fonts from fields that a test fills in. Instances hold a
 * reference to the factory and report to it when they are made, when they release device objects
 * and when they are deleted, so the factory must outlive them. The counters are atomic and the
 * event log has a lock, but the fields a test fills in have neither, so set them before other
 * threads run.
 */
#include "tests/framework/device/test_device_factory.h"

#include "framework/core/persistent.h"
#include "framework/device/device_font_list.h"
#include "framework/device/font_data_reader.h"
#include "framework/settings/attribute_composite.h"
#include "framework/settings/configuration.h"
#include "framework/settings/setting_ids.h"
#include "framework/settings/value_attribute.h"

namespace {

// Converts unit by unit, so log entries are readable only for ASCII names.
std::string narrow(const std::u16string& text) {
    return std::string(text.begin(), text.end());
}

const TestPrinterRecord* asTestRecord(const GPrinterRecord& record) {
    return dynamic_cast<const TestPrinterRecord*>(&record);
}

}  // namespace

// The handle counts on top of printer and driver: records for printer P and driver D with handles
// 1 and 2 are the same printer but not the same record.
int TestPrinterRecord::isSame(const GPrinterRecord& other) const {
    const TestPrinterRecord* record = asTestRecord(other);
    return record && isSamePrinter(other) && record->fHandle == fHandle;
}

int TestPrinterRecord::isSameDriver(const GPrinterRecord& other) const {
    const TestPrinterRecord* record = asTestRecord(other);
    return record && record->fDriver == fDriver;
}

int TestPrinterRecord::isSamePrinter(const GPrinterRecord& other) const {
    const TestPrinterRecord* record = asTestRecord(other);
    return record && record->fPrinter == fPrinter && record->fDriver == fDriver;
}

TestInstanceBase::TestInstanceBase(DeviceTestFactory& factory, const TestPrinterRecord& record)
    : fFactory(factory), fRecord(record) {
    // GPrinterInstance is a virtual base, constructed by the most derived class, so the names
    // reach it through setters here.
    setPrinterName(record.fPrinter);
    setDriverName(record.fDriver);
    ++fFactory.fMade;
}

TestInstanceBase::~TestInstanceBase() {
    ++fFactory.fDeleted;
    fFactory.note("delete " + narrow(fRecord.fPrinter));
}

// As the graphics module builds it: a copy of group 359 of the
// configuration whose document state names the paper by code (the
// country's default) instead of holding the medium.
std::unique_ptr<MPersistent> TestInstanceBase::buildSettingsGroup360() const {
    MPersistent* defaults = configuration() ? configuration()->findById(setting::defaultSettingsSourceGroup) : nullptr;
    // Without a configuration, or without that group in it, the caller gets an empty composite
    // instead of null.
    if (!defaults)
        return std::make_unique<GAttributeComposite>(360);
    // Edits below touch only this deep copy. Each part is looked up by its old id, so it must be
    // found before it is renamed.
    std::unique_ptr<MPersistent> group(defaults->deepCopy());
    group->setObjectId(setting::defaultSettingsGroup);
    if (MPersistent* document = group->findById(setting::documentState)) {
        document->setObjectId(setting::documentSettingsGroup);
        deleteIfUnheld(document->removeById(setting::media));
        document->add(new GValueAttribute(static_cast<SHORT>(const_cast<TestInstanceBase*>(this)->platformCode()), 260));
    }
    if (MPersistent* page = group->findById(setting::pageState))
        page->setObjectId(setting::pageSettingsGroup);
    return group;
}

std::unique_ptr<MPersistent> TestInstanceBase::createDocumentSettings() {
    return std::make_unique<GAttributeComposite>(0);
}

void TestInstanceBase::releaseDeviceObjects() {
    ++fFactory.fJobReleases;
    fFactory.note("release " + narrow(fRecord.fPrinter));
}

std::unique_ptr<GPrinterRecord> TestInstanceBase::createPrinterIdentity() const {
    return std::make_unique<TestPrinterRecord>(fRecord);
}

// Counted before the base class acts, so calls show up whatever the record leads to.
void TestInstanceBase::invalidate(const GPrinterRecord* record) {
    ++fInvalidations;
    GPrinterInstance::invalidate(record);
}

int TestInstanceBase::releaseMemory() {
    return fFactory.fReleasedMemory;
}

GPrinterInstance* DeviceTestFactory::createRenderDevice(const GPrinterRecord& record) {
    const TestPrinterRecord* testRecord = asTestRecord(record);
    return testRecord ? new TestRenderDevice(*this, *testRecord) : nullptr;
}

GPrinterInstance* DeviceTestFactory::createSession(const GPrinterRecord& record) {
    const TestPrinterRecord* testRecord = asTestRecord(record);
    return testRecord ? new TestSession(*this, *testRecord) : nullptr;
}

std::u16string DeviceTestFactory::printerName(const GPrinterInstance* instance) {
    return instance ? instance->printerName() : std::u16string();
}

std::u16string DeviceTestFactory::settingsFilePath(const GPrinterInstance*) {
    ++fFileLookups;
    return fDataFile;
}

// Zero counts as a country, since only negative values mean none; in that case the caller's
// variable is left unwritten.
int DeviceTestFactory::userCountry(LONG& country) {
    if (fCountry < 0)
        return 0;
    country = fCountry;
    return 1;
}

namespace {

class TestFontDataReader : public GFontDataReader {
public:
    explicit TestFontDataReader(const DeviceTestFactory::FontData& data) : fData(data) {}
    bool hasFontData() const override { return fData.hasData; }
    std::unique_ptr<GDeviceFontList> takeFontList() override {
        // Independent of hasData: a reader can claim font data and still have no list to give.
        if (fData.listId == 0)
            return nullptr;
        auto list = std::make_unique<GDeviceFontList>(fData.listId);
        list->setSourceStamp(fData.stamp);
        return list;
    }

private:
    DeviceTestFactory::FontData fData;
};

}  // namespace

std::unique_ptr<GFontDataReader> DeviceTestFactory::createFontDataReader(const GPrinterInstance*, int device) {
    // The bounds-checked access throws for a device outside 0 to 9; a negative number turns into a
    // huge index and throws too.
    return std::make_unique<TestFontDataReader>(fFontData.at(static_cast<size_t>(device)));
}

void DeviceTestFactory::note(const std::string& event) {
    const std::lock_guard<std::mutex> hold(fEventsLock);
    fEvents.push_back(event);
}

// Returns a copy made under the lock, so the caller can walk it while other threads go on logging.
std::vector<std::string> DeviceTestFactory::events() {
    const std::lock_guard<std::mutex> hold(fEventsLock);
    return fEvents;
}
