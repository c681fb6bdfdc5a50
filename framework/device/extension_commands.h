// What the extension manager needs of the job commands (their bundles, the
// command composite and the pass-through command) without including them:
// the pipeline folder installs an implementation with its classes. Until
// one is installed, the job operations add nothing to a job.
#pragma once

#include "platform/toolsh/collectable.h"
#include "platform/win32/windows_types.h"

class MPersistent;

class GExtensionCommands {
public:
    virtual ~GExtensionCommands() = default;

    /// The command's attribute bundle (borrowed), or null.
    virtual MPersistent* bundleOf(const MPersistent& command) const = 0;
    /// Adds `attribute` to the command's attribute bundle, which takes it
    /// over; a command without a bundle deletes it.
    virtual void addToBundle(MPersistent& command, MPersistent* attribute) const = 0;
    /// Makes the command own everything it shares with its producer.
    virtual void makeSelfContained(MPersistent& command) const = 0;
    /// A new, empty command composite (the caller owns it).
    virtual MPersistent* newCommandComposite() const = 0;
    /// A new pass-through command for writer class `target` holding its own
    /// copy of the bytes (the caller owns it), or null when it cannot copy them.
    virtual MPersistent* newPassThrough(const BYTE* data, WORD length, RWClassID target) const = 0;

    /// Installs the implementation (null: none). The object is borrowed and
    /// must stay until it is replaced.
    static void install(const GExtensionCommands* commands);
    static const GExtensionCommands* installed();
};
