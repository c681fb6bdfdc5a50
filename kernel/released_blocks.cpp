/*
 * Empties the lists, handing their blocks over as one chain or dropping them.
 */
#include "kernel/released_blocks.h"

void* KMReleasedBlocks::takeAll() {
    void* chain = nullptr;
    for (void*& head : fHeads) {
        while (void* block = head) {
            // Read first, because setNext overwrites this link.
            head = nextInChain(block);
            setNext(block, chain);
            chain = block;
        }
    }
    fKeptBytes = 0;
    return chain;
}

void KMReleasedBlocks::forget() {
    for (void*& head : fHeads)
        head = nullptr;
    fKeptBytes = 0;
}
