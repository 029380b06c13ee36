// libFuzzer target: the function picker's positions from stored assignment
// texts as they come from consoles and project files, and the choices a
// user makes after that. Input: one byte choosing the model (bit 0: QZ6 or
// QZ-RACK), the control kind (bits 1-2) and whether the channel lists are
// built (bit 3); then the Function, Parameter1 and Parameter2 texts, each
// ended by a newline; then the choices, three bytes each (drum, and a
// signed 16-bit position). Every position stays valid for the list its drum
// shows, an assignment read as known gives back its own texts, an untouched
// picker never stores, and a stored choice always validates.

#include "ZorvanUserDefinedChoice.h"
#include "ZorvanUserDefinedTexts.h"

#include "ZorvanProductInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

void checkShown(const ZORVAN::UserDefinedChoice& choice)
{
    const int positions[3] = {choice.function(), choice.parameter1(), choice.parameter2()};
    const QStringList lists[3] = {choice.functionNames(), choice.parameter1Names(), choice.parameter2Names()};
    for (int i = 0; i < 3; ++i) {
        check(positions[i] >= 0);
        // An empty list (a channel list that is not built) shows position 0.
        check(positions[i] < lists[i].size() || (lists[i].isEmpty() && positions[i] == 0));
    }
    if (choice.storesOnDone()) {
        check(choice.chosen());
        check(choice.tables().isValidParameter2(choice.function(), choice.parameter1(), choice.parameter2()));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    const std::uint8_t setup = data[0];
    (void)ZORVAN::ZorvanProductInfo::getInstance().setModel((setup & 1u) != 0 ? ZORVAN::ZorvanProductInfo::kModelQZRack
                                                                              : ZORVAN::ZorvanProductInfo::kModelQZ6);
    const ZORVAN::UserDefinedControl controls[4] = {ZORVAN::UserDefinedControl::Key, ZORVAN::UserDefinedControl::Knob,
                                                    ZORVAN::UserDefinedControl::FootSwitch,
                                                    ZORVAN::UserDefinedControl::Key};
    const ZORVAN::UserDefinedControl control = controls[(setup >> 1) & 3u];
    const bool built = (setup & 8u) != 0;
    if (built) {
        (void)ZORVAN::buildUserDefinedChannelLists();
        (void)ZORVAN::buildUserDefinedKnobLists();
    }
    // The three texts as the memory holds them: bytes read as Latin-1.
    std::size_t at = 1;
    QString texts[3];
    for (QString& text : texts) {
        const std::size_t start = at;
        while (at < size && data[at] != '\n') {
            ++at;
        }
        text = QString::fromLatin1(reinterpret_cast<const char*>(data + start), static_cast<int>(at - start));
        if (at < size) {
            ++at;
        }
    }
    const ZORVAN::UserDefinedStoredAssignment stored{texts[0], texts[1], texts[2], QString()};

    ZORVAN::UserDefinedChoice choice(control);
    const bool known = choice.position(stored);
    check(known == choice.known());
    check(!choice.chosen() && !choice.storesOnDone());
    checkShown(choice);
    const ZORVAN::Util_userDefinedCore& tables = choice.tables();
    if (known) {
        check(tables.functionKey(choice.function()) == stored.function);
        check(tables.parameter1Key(choice.function(), choice.parameter1()) == stored.parameter1);
        if (!tables.isBookmarkWithSel(stored.function, stored.parameter1)) {
            check(tables.parameter2Key(choice.function(), choice.parameter1(), choice.parameter2()) ==
                  ZORVAN::normalizeMonitorSource(stored.function, stored.parameter1, stored.parameter2));
        }
    } else {
        check(choice.function() == 0 && choice.parameter1() == 0 && choice.parameter2() == 0);
    }

    for (; at + 3 <= size; at += 3) {
        const int drum = data[at] % 3;
        const auto position = static_cast<std::int16_t>(data[at + 1] | (data[at + 2] << 8));
        const int before[3] = {choice.function(), choice.parameter1(), choice.parameter2()};
        bool taken = false;
        switch (drum) {
        case 0: taken = choice.chooseFunction(position); break;
        case 1: taken = choice.chooseParameter1(position); break;
        default: taken = choice.chooseParameter2(position); break;
        }
        if (!taken) {
            check(choice.function() == before[0] && choice.parameter1() == before[1] &&
                  choice.parameter2() == before[2]);
        } else {
            check(choice.chosen());
        }
        checkShown(choice);
    }
    if (built) {
        (void)ZORVAN::releaseUserDefinedChannelLists();
    }
    return 0;
}
