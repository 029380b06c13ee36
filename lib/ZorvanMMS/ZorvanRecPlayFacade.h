#pragma once

#include "hlib_result.h"

#include <memory>

namespace ZORVAN {

// The recorder/player object. Opaque to its users: a user casts it to the
// recorder host interface it needs (RecPlay::IRecPlayHost,
// RecPlay::ExclusiveRecPlayHost) and treats a missing one as a refusal.
class IZorvanRecPlay {
public:
    virtual ~IZorvanRecPlay() = default;

protected:
    IZorvanRecPlay() = default;
    IZorvanRecPlay(const IZorvanRecPlay&) = default;
    IZorvanRecPlay& operator=(const IZorvanRecPlay&) = default;
};

// The recorder's status interface (opaque here).
class IZorvanRecPlayStatus;

// Accessor of the recorder/player object. The facade itself keeps nothing:
// the object sits in one process-wide slot that its owner fills with install
// and empties with uninstall. The editor never fills it, so there every
// getter answers none. Any thread.
//
// getRecPlay answers a plain pointer that stays valid only while the object
// is installed; a caller that uses the object while another thread may
// uninstall it takes holdRecPlay instead, which keeps the object alive until
// the caller lets its reference go.
class ZorvanRecPlayFacade {
public:
    ZorvanRecPlayFacade() = default;
    ~ZorvanRecPlayFacade() = default;

    [[nodiscard]] IZorvanRecPlay* getRecPlay() const;
    [[nodiscard]] std::shared_ptr<IZorvanRecPlay> holdRecPlay() const;
    [[nodiscard]] IZorvanRecPlayStatus* getStatus() const { return nullptr; }

    // Puts the recorder object into the slot; 0x80000000 for none or while
    // another object is installed (the slot is then left as it was).
    [[nodiscard]] static HResult install(std::shared_ptr<IZorvanRecPlay> recorder);
    // Empties the slot (its owner's tear-down, a test fixture's too). The
    // object lives on while a holder keeps a reference.
    static void uninstall();
};

}  // namespace ZORVAN
