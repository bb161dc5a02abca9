/*
 * Lays out the motion page as constant data, which DialogTemplate hands out for id 104. The
 * control array and the Dialog that spans it are built at compile time, so a call only returns a
 * reference. Controls with an id constant can be reached by the page's code; captions use -1.
 */
#include "resources/ControlIds.h"
#include "resources/Dialogs.h"
#include "resources/Translatable.h"

namespace res::dialogs {

using namespace ids::motion;

// The motion page. 1024 and 1025 are the jog buttons the page replaces with
// its press-and-release class; the position edits take a minus sign, so only
// the speeds are digits only.
const Dialog& MotionPage()
{
    using enum Kind;
    // Rows are 20 units apart, with edits and buttons at y 13, 33, 53 and so on, and captions 3
    // lower to line up with the edit text. The 停止 button is 34 high so that it spans two rows: 73
    // + 34 = 107, the same bottom edge as the row at 93 + 14.
    static constexpr Control controls[] = {
        {-1, Label, QT_TRANSLATE_NOOP("Dialog104", "回原點速度"), 7, 16, 41, 8, Plain},
        {kHomeSpeed, Edit, "", 60, 13, 40, 14, Number},
        {kHome, PushButton, QT_TRANSLATE_NOOP("Dialog104", "回原點"), 108, 13, 50, 14, Plain},
        {kCommunicationDefaults, PushButton, QT_TRANSLATE_NOOP("Dialog104", "回通訊出廠值"), 223, 13, 80, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog104", "JOG 速度"), 7, 36, 33, 8, Plain},
        {kJogSpeed, Edit, "", 60, 33, 40, 14, Number},
        {kJogForward, PushButton, QT_TRANSLATE_NOOP("Dialog104", "馬達正轉"), 108, 33, 50, 14, Plain},
        {kJogReverse, PushButton, QT_TRANSLATE_NOOP("Dialog104", "馬達反轉"), 165, 33, 50, 14, Plain},
        {kSave, PushButton, QT_TRANSLATE_NOOP("Dialog104", "儲存"), 223, 33, 80, 14, Plain},
        {-1, Label, QT_TRANSLATE_NOOP("Dialog104", "MOVE 速度"), 7, 56, 37, 8, Plain},
        {kMoveSpeed, Edit, "", 60, 53, 40, 14, Number},
        {kServoOff, PushButton, "HOFF", 108, 53, 50, 14, Plain},
        {kServoOn, PushButton, "HON", 165, 53, 50, 14, Plain},
        {kReboot, PushButton, QT_TRANSLATE_NOOP("Dialog104", "重新開機"), 223, 53, 80, 14, Plain},
        {kTarget, Edit, "", 7, 73, 93, 14, Plain},
        {kMoveAbsolute, PushButton, QT_TRANSLATE_NOOP("Dialog104", "絕對移動"), 108, 73, 50, 14, Plain},
        {kStop, PushButton, QT_TRANSLATE_NOOP("Dialog104", "停止"), 165, 73, 50, 34, Plain},
        {kUploadParameters, PushButton, QT_TRANSLATE_NOOP("Dialog104", "上傳參數到電腦"), 223, 73, 80, 14, Plain},
        {kDistance, Edit, "", 7, 93, 93, 14, Plain},
        {kMoveRelative, PushButton, QT_TRANSLATE_NOOP("Dialog104", "相對移動"), 108, 93, 50, 14, Plain},
        {kDownloadParameters, PushButton, QT_TRANSLATE_NOOP("Dialog104", "下載參數到驅動器"), 223, 93, 80, 14, Plain},
        {kFixedPower, Edit, "", 7, 113, 93, 14, Plain},
        {kFixedPowerMove, PushButton, QT_TRANSLATE_NOOP("Dialog104", "固定動力運動(20000~-20000)"), 108, 113, 110, 14, Plain},
        {kUploadProgram, PushButton, QT_TRANSLATE_NOOP("Dialog104", "上傳程式到電腦"), 223, 113, 80, 14, Plain},
        {kDownloadProgram, PushButton, QT_TRANSLATE_NOOP("Dialog104", "下載程式到驅動器"), 223, 133, 80, 14, Plain},
    };
    // Both objects are static because the Dialog holds a span over the array and the caller keeps
    // a reference to the Dialog. As plain locals they would be gone on return.
    static constexpr Dialog dialog{104, "", 310, 200, "細明體", 9, ChildPage, controls};
    return dialog;
}

}  // namespace res::dialogs
