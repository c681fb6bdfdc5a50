// Records that the pages of one sheet share and that are no settings: state
// of a page that other pages read (the Quick Set selection, the watermark
// being edited), device contexts and window handles. Each kind of record is
// made on first use and lives as long as the sheet's context; nothing of it
// goes into the settings, so no undo, Cancel or store ever touches it and no
// address ends up in stored data.
//
// A record kind is a class derived from GSheetRecord with a default
// constructor; the registry owns the one record of each kind.
#pragma once

#include <map>
#include <memory>
#include <typeindex>

class GSheetRecord {
public:
    virtual ~GSheetRecord() = default;
};

class GSheetRegistry {
public:
    /// The sheet's record of kind `Record`, made on first use.
    template <class Record>
    Record& record() {
        static_assert(std::is_base_of_v<GSheetRecord, Record>);
        auto& slot = fRecords[std::type_index(typeid(Record))];
        if (!slot)
            slot = std::make_unique<Record>();
        return static_cast<Record&>(*slot);
    }

    /// The record of kind `Record` when one was made, else null.
    template <class Record>
    Record* find() const {
        const auto found = fRecords.find(std::type_index(typeid(Record)));
        return found == fRecords.end() ? nullptr : static_cast<Record*>(found->second.get());
    }

private:
    std::map<std::type_index, std::unique_ptr<GSheetRecord>> fRecords;
};
