// The media type ("Optimize for:") of the pages the selected tab stands
// for: the internal name goes to 261 (all or first pages) or 262 (other
// pages), its numeric code to 907, which the printer's rules and writers
// key on. Besides the built-in types the list offers up to five types the
// printer reported (701). Under form-to-tray assignments only the types
// assigned with the current paper are offered.
#pragma once

#include "ui/sheet/combo_control.h"
#include "ui/sheet/feature.h"
#include "ui/sheet/wrapper.h"

#include <string>

class GMediaTypeFeature : public GFeature {
public:
    /// The item data of the first type the printer reported.
    static constexpr SHORT kFirstExtraType = 11144;
    static constexpr int kMaxExtraTypes = 5;

    using GFeature::GFeature;

    /// The string id of an internal name: "" and "Plain" give 11102, a name
    /// not in the table kFirstExtraType. Names compare exactly.
    static SHORT typeStringId(const std::string& name);
    /// The internal name of a string id; "Plain" for an id not in the table.
    static std::string internalTypeName(SHORT stringId);
    /// The numeric code of an internal name; 1 for "" or a name not in the
    /// table.
    static SHORT mediaCode(const std::string& name);
    /// 1 when the string id is one of the built-in types.
    static int isBuiltinType(SHORT stringId);

    /// Writes the chosen type for the selected tab, warns for the types
    /// that change the printing mode, and writes its code.
    void setType(const std::string& text, SHORT stringId);
    /// The name stored for the selected tab.
    std::string currentName();
};

class GMediaTypeWrapper : public GWrapper {
public:
    /// Controls: the type list.
    GMediaTypeWrapper(std::unique_ptr<GMediaTypeFeature> model, const GControlHelp* table);

    void initialize() override;
    void showValue(int force) override;
    void onCommand() override;
    void showState() override { setState(0); }
    /// Only a new selection is a choice.
    LRESULT handleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void fill();
    bool mustRefresh();

    GMediaTypeFeature* fType;  // owned by the base
    GComboControl fList;
};
