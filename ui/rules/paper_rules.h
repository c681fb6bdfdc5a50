// The option-conflict rules about paper size, paper type and input trays.
// Each keeps the edited settings printable after a change: duplex against a
// paper type that cannot turn, a tray against the type and size it cannot
// feed or that is no longer installed, the paper size against the forms the
// printer offers and fit to, and the trays under form-to-tray assignments.
// Rules borrow their context; see GConstraint for when they run.
#pragma once

#include "ui/rules/rule_support.h"

#include <string>
#include <vector>

class GDuplexPaperConstraint : public GConstraint {
public:
    explicit GDuplexPaperConstraint(GUIContext* context) : GConstraint(context) {}
    void reset() override;
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;
};

class GPaperSourceConstraint : public GConstraint {
public:
    explicit GPaperSourceConstraint(GUIContext* context) : GConstraint(context) {}
    void reset() override;
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;

    /// Whether the printer refuses the paper type (internal name) in a tray.
    static bool typeRefused(SHORT tray, const std::string& type);
    /// Whether the printer refuses the paper size in a tray.
    bool sizeRefused(SHORT tray, SHORT size);

private:
    void checkInstalledTrays(const std::vector<DWORD>& changedIds, int initial);
    void checkTypeInTray(const std::vector<DWORD>& changedIds);
    void checkSizeInTray(const std::vector<DWORD>& changedIds, int initial);
    /// The media of the size is at least 5.8 by 8.2 inches; a size without
    /// media or resolution cannot be checked and passes.
    bool largeEnough(SHORT size);
};

class GOptionalSourcesConstraint : public GConstraint {
public:
    explicit GOptionalSourcesConstraint(GUIContext* context) : GConstraint(context) {}
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;
};

class GPaperSizeConstraint : public GLockingConstraint {
public:
    explicit GPaperSizeConstraint(GUIContext* context);
    /// Reads the offered forms once for the loop that starts.
    void reset() override;
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;

    /// A form visitor: `user` points to the 32-bit paper code sought. At a
    /// match it stores 0 there and answers 0 (stop); otherwise 1 (go on).
    static int MediaNameCallback(unsigned long, unsigned short paperCode, const std::u16string& name,
                                 unsigned long user);

private:
    /// 1 when the paper must print on the fit-to size.
    int check();
    bool offered(SHORT paperCode) const;

    std::vector<std::pair<SHORT, std::u16string>> fForms;
};

class GFormToTrayConstraint : public GConstraint {
public:
    explicit GFormToTrayConstraint(GUIContext* context) : GConstraint(context) {}
    void reset() override;
    void evaluate(const std::vector<DWORD>& changedIds, int initial) override;

    /// The string id of a paper type's internal name (11144 for names not
    /// in the table; 11101 for the empty name, any type).
    static SHORT typeStringId(const std::string& type);

private:
    DWORD fAssignments = 0;
};
