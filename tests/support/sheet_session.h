// A per-printer session for the property-sheet tests: the model printer's
// session with its forms kept in memory instead of the spooler's, and the
// answers of its form support and settings synchronisation set by the test,
// so that a test sees what reaches the session and what comes back.
#pragma once

#include "framework/device/custom_media_size.h"
#include "platform/win32/code_pages.h"
#include "winnt40/ui_session.h"

#include <algorithm>
#include <string>
#include <vector>

class SheetSession : public GUISession {
public:
    explicit SheetSession(HANDLE printer) : GUISession(printer, u"Office Laser", u"Laser Driver", u"USB001") {}

    /// Each form in order, numbered from 1, with the media id of the same
    /// place in `fFormCodes` or else 0x4000 + its index; the check flag is
    /// kept in `fLastCheck`.
    int enumerateForms(const GFormVisitor& visitor, void* userData, int check) override {
        fLastCheck = check;
        ++fEnumerations;
        for (size_t i = 0; i < fForms.size(); ++i) {
            const SHORT code = i < fFormCodes.size() ? fFormCodes[i] : static_cast<SHORT>(0x4000 + i);
            if (visitor(static_cast<LONG>(i + 1), code, fForms[i], userData) != 1)
                return 0;
        }
        return 1;
    }
    int enumerateFormsVariant(const GFormVisitor& visitor, void* userData, int check) override {
        ++fVariantCalls;
        return enumerateForms(visitor, userData, check);
    }
    int forEachFormName(const GFormNameVisitor& visitor, void* userData) override {
        for (const std::u16string& name : fForms) {
            if (visitor(name, userData) == 0)
                return 0;
        }
        return 1;
    }
    /// Without `fAddedFormsBuiltIn`, forms added through `addForm` are the
    /// user's, not built in.
    int isFormDefined(const std::u16string& name) override {
        const bool added = std::find(fAdded.begin(), fAdded.end(), name) != fAdded.end();
        return (fAddedFormsBuiltIn || !added) && std::find(fForms.begin(), fForms.end(), name) != fForms.end() ? 1
                                                                                                             : 0;
    }
    /// Adds (or replaces) the size's name as a form and the size to `list`,
    /// which takes it; the size's code is 0x3FFF + the form's position.
    int addForm(GCustomMediaSize* size, MPersistent& list) override {
        if (fRefuseForms) {
            deleteIfUnheld(size);
            return 0;
        }
        const std::u16string name = widenText(size->name().view(), CP_UTF8);
        auto found = std::find(fForms.begin(), fForms.end(), name);
        if (found == fForms.end())
            found = fForms.insert(fForms.end(), name);
        fAdded.push_back(name);
        size->setCode(static_cast<SHORT>(0x4000 + (found - fForms.begin())));
        list.add(size);
        return 1;
    }
    /// Removes the form and, from `list`, the size of its name.
    int deleteForm(GCustomMediaSize* size, MPersistent& list) override {
        const auto found = std::find(fForms.begin(), fForms.end(), widenText(size->name().view(), CP_UTF8));
        if (found == fForms.end())
            return 0;
        fForms.erase(found);
        if (size->objectId() != 0 && list.findById(size->objectId()) == size)
            deleteIfUnheld(list.remove(size));
        return 1;
    }
    int checkFormForMedia(const MPersistent* settings, SHORT formId) override {
        fLastSettings = settings;
        fLastFormId = formId;
        return fFormSupport;
    }
    int synchronizeSettings(MPersistent* settings) override {
        fLastSettings = settings;
        return fSynchronizeStatus;
    }

    std::vector<std::u16string> fForms{u"Letter", u"A4"};
    std::vector<SHORT> fFormCodes;
    int fEnumerations = 0;
    std::vector<std::u16string> fAdded;
    bool fRefuseForms = false;
    bool fAddedFormsBuiltIn = true;
    int fLastCheck = -1;
    int fVariantCalls = 0;
    int fFormSupport = 1;
    int fSynchronizeStatus = 7;
    const MPersistent* fLastSettings = nullptr;
    SHORT fLastFormId = 0;
};
