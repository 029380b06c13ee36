/*
 * Registers makers for ten module types, from compressor to leveler, with the channel bar's
 * thumbnail factory. registerModuleThumbMakers covers the same ten with makers that build the same
 * classes from the same arguments, so a thumbnail comes out alike whichever maker serves it. A
 * change to a constructor call here therefore has to be made there as well. The makers hold no
 * state and run only when a thumbnail is wanted.
 */
#include "ZorvanModuleThumbs2.h"

#include "SelChModule/Widget_ModuleThumbAUX.h"
#include "SelChModule/Widget_ModuleThumbDynamics.h"
#include "SelChModule/Widget_ModuleThumbFader.h"
#include "SelChModule/Widget_ModuleThumbMember.h"

#include <new>

namespace ZORVAN {

namespace {

// Returns null when the allocation fails, as do the makers below. Only this one reads args, since
// the compressor thumbnail is told its position when it is built.
Widget_AbstractModuleThumb* makeThumbComp(QWidget* parent, const ModuleThumbArgs& args)
{
    return new (std::nothrow) Widget_ModuleThumbComp(parent, 0, args.compPosition);
}

Widget_AbstractModuleThumb* makeThumbDelay(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbDelay(parent, 0);
}

Widget_AbstractModuleThumb* makeThumbDucker(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbDucker(parent);
}

Widget_AbstractModuleThumb* makeThumbFader(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbFader(parent);
}

Widget_AbstractModuleThumb* makeThumbAux(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbAUX(parent);
}

// The fixed true has to match the argument in zmtMakeMember, or the thumbnail would depend on
// which registration is in force.
Widget_AbstractModuleThumb* makeThumbMember(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbMember(parent, true);
}

Widget_AbstractModuleThumb* makeThumbMemberList(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbMemberList(parent);
}

Widget_AbstractModuleThumb* makeThumbOutput(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbOutput(parent, true);
}

Widget_AbstractModuleThumb* makeThumbSendFrom(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbSendFrom(parent);
}

Widget_AbstractModuleThumb* makeThumbLeveler(QWidget* parent, const ModuleThumbArgs&)
{
    return new (std::nothrow) Widget_ModuleThumbLeveler(parent);
}

}  // namespace

// Each call stands alone, so their order does not matter, and a refused registration is passed
// over without a report.
void registerModuleThumbMakers2()
{
    (void)registerModuleThumbMaker(kModuleComp, &makeThumbComp);
    (void)registerModuleThumbMaker(kModuleDelay, &makeThumbDelay);
    (void)registerModuleThumbMaker(kModuleDucker, &makeThumbDucker);
    (void)registerModuleThumbMaker(kModuleFader, &makeThumbFader);
    (void)registerModuleThumbMaker(kModuleToAux, &makeThumbAux);
    (void)registerModuleThumbMaker(kModuleMember, &makeThumbMember);
    (void)registerModuleThumbMaker(kModuleMemberList, &makeThumbMemberList);
    (void)registerModuleThumbMaker(kModuleOutput, &makeThumbOutput);
    (void)registerModuleThumbMaker(kModuleSendFrom, &makeThumbSendFrom);
    (void)registerModuleThumbMaker(kModuleLeveler, &makeThumbLeveler);
}

}  // namespace ZORVAN
