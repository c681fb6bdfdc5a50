// What the Quick Sets models and binders of one sheet share: the state (the
// name the factory entry was built under, the limit of the pool) and the
// binders' button record (mode, button text, the names shown in the
// combo). Both are records of the sheet's registry, so no address of them
// is kept in the settings where an undo could overwrite it; the use counts
// tell when the last model or binder is gone and the records start afresh.
#pragma once

#include "ui/sheet/sheet_registry.h"

#include <string>

class GQuicksetState : public GSheetRecord {
public:
    /// Quick Sets a pool may hold, the factory entry and presets included.
    static constexpr int kLimit = 25;

    int useCount = 0;
    /// The name the factory entry was built under.
    std::u16string name;
    int limit = kLimit;
};

class GQuicksetButtonRecord : public GSheetRecord {
public:
    /// 0 factory entry shown, 1 saved set shown, 2 untitled, 3 renaming,
    /// 4 typing a new name.
    int mode = 0;
    /// String id of the button's text.
    int textId = 0;
    /// 1 until the first binder of the sheet built the factory entry.
    int firstTime = 1;
    std::u16string editName;
    std::u16string factoryName;
    std::u16string untitledName;
    int useCount = 0;
};
