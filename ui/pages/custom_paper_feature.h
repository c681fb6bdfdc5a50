// User-defined paper sizes: the list 276 of the edited settings (one
// GCustomMediaSize per registered form, code from 0x4000 upward), the size
// being edited (the UI-private working size), and the printer's smallest
// and largest paper in the unit the user reads sizes in.
//
// Every edit of the working size is recorded with the context, so the
// sheet's Cancel rolls it back; saving and deleting reach the spooler's
// form database at once through the printer's session and are never rolled
// back. The sizes are held in 1/100 inch or in micrometres, whichever the
// unit setting (285) names.
//
// The model borrows its context; answers about sizes are borrowed pointers
// into the settings, valid until the next write.
#pragma once

#include "framework/device/custom_media_size.h"
#include "ui/sheet/custom_paper_model.h"
#include "ui/sheet/feature.h"
#include "winnt/services/printer_instance_nt.h"

#include <string>

class GAttributeComposite;

class GCustomPaperFeature : public GSettingFeature, public GCustomPaperModel {
public:
    explicit GCustomPaperFeature(GUIContext* context);

    /// Hidden (2) on the Other Pages and back-cover tabs.
    int state() override;
    /// The paper size, with the large-paper rule.
    int setValue(SHORT code) override;
    /// 260, 276, 264 or the working size changed.
    int changed() override;

    // ---- GCustomPaperModel ----
    const GCustomMediaSize* sizeFor(SHORT paperId) const override;
    const GCustomMediaSize* sizeNamed(std::string_view name) const override;
    std::string nameFor(SHORT paperId) const override;

    // ---- units and limits ----
    /// kUnitHundredthsOfInch or kUnitMicrometres, applied to every size.
    LONG unit();
    /// Converts every size into `unit` and stores the choice in 285.
    void setUnit(LONG unit);
    DWORD minWidth() { return limit(fSmallest).width; }
    DWORD minHeight() { return limit(fSmallest).height; }
    DWORD maxWidth() { return limit(fLargest).width; }
    DWORD maxHeight() { return limit(fLargest).height; }

    // ---- the working size ----
    DWORD width();
    DWORD height();
    void setWidth(DWORD width);
    void setHeight(DWORD height);
    std::string workingName();
    void setWorkingName(const std::string& name);
    SHORT workingCode();
    void setWorkingCode(SHORT code);
    /// Makes the size of `code` the working size: a copy of the user-defined
    /// size, or an unnamed one measured from the device's paper (Letter for
    /// a code no size has).
    void loadWorking(SHORT code);
    /// Registers the working size as a form (upright: height not below
    /// width); 1 on success, when the working size takes the form's code.
    int saveWorking();
    /// Deletes the size named as the working size; a document printing on
    /// it falls back to the default paper.
    void deleteWorking();
    /// 1 when a size of the working name holds exactly the working size.
    int isWorkingSaved();
    /// 1 when the working name is a built-in form's.
    int isBuiltinName();
    int enumerateNames(const GFormNameVisitor& visitor, void* userData);

    // ---- the list ----
    /// The size of that name without regard to case, or null.
    GCustomMediaSize* findByName(const std::string& name) const;
    GCustomMediaSize* findByCode(SHORT code) const;
    void startSizes() { fNext = 0; }
    /// The next size's name and code; false past the last.
    bool nextSize(std::string& name, SHORT& code);

private:
    GAttributeComposite* list() const;
    GCustomMediaSize* working();
    /// Takes the working size out, records it and hands it to `change`.
    template <typename Change>
    void editWorking(Change change);
    void replaceWorking(GCustomMediaSize* size);
    /// Fills `size` from the device's paper of `code`; unchanged when the
    /// device has none.
    void fillFromMedia(GCustomMediaSize& size, SHORT code);
    GULongPair limit(GCustomMediaSize& size);
    int defaultPaper();

    GCustomMediaSize fSmallest;
    GCustomMediaSize fLargest;
    size_t fNext = 0;
};
