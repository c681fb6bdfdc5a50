/*
 * Lets a marked command past the delegate, whose status otherwise decides whether a send is held
 * back.
 */
#include "pipeline/send_hook.h"

GSendHook::~GSendHook() {
    dropDelegate();
}

void GSendHook::dropDelegate() {
    if (fDelegate)
        fDelegate->stop();
    fDelegate.reset();
}

void GSendHook::attachDelegate(std::unique_ptr<GSendHookDelegate> delegate, void* argument) {
    // Stops the old delegate before the new one attaches; a null one merely detaches.
    dropDelegate();
    fDelegate = std::move(delegate);
    if (fDelegate)
        fDelegate->attach(*this, argument);
}

WORD GSendHook::beforeSend(const GCommand* command) {
    if (!fMarked)
        return delegateStatus();
    // With A marked, sending B answers 0 and keeps the mark; sending A clears it, so the next
    // command meets the delegate.
    if (fMarked == command)
        fMarked = nullptr;
    return 0;
}

WORD GSendHook::delegateStatus() {
    return fDelegate ? fDelegate->status() : 0;
}

int GSendHook::checkDelegate(void* argument) {
    if (!fDelegate)
        return 2;
    if (fDelegate->accepts(argument))
        return 1;
    dropDelegate();
    return 2;
}

GSendHookDelegate* GSendHook::delegateFor(void* argument) {
    return fDelegate && fDelegate->accepts(argument) ? fDelegate.get() : nullptr;
}
