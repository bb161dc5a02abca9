#include "resources/Dialogs.h"

namespace res::dialogs {

// The motion page. 1024 and 1025 are the jog buttons the page replaces with
// its press-and-release class; the position edits take a minus sign, so only
// the speeds are digits only.
const Dialog& MotionPage()
{
    using enum Kind;
    static constexpr Control controls[] = {
        {-1, Label, "回原點速度", 7, 16, 41, 8, Plain},
        {1033, Edit, "", 60, 13, 40, 14, Number},
        {1034, PushButton, "回原點", 108, 13, 50, 14, Plain},
        {1077, PushButton, "回通訊出廠值", 223, 13, 80, 14, Plain},
        {-1, Label, "JOG 速度", 7, 36, 33, 8, Plain},
        {1035, Edit, "", 60, 33, 40, 14, Number},
        {1024, PushButton, "馬達正轉", 108, 33, 50, 14, Plain},
        {1025, PushButton, "馬達反轉", 165, 33, 50, 14, Plain},
        {1027, PushButton, "儲存", 223, 33, 80, 14, Plain},
        {-1, Label, "MOVE 速度", 7, 56, 37, 8, Plain},
        {1036, Edit, "", 60, 53, 40, 14, Number},
        {1032, PushButton, "HOFF", 108, 53, 50, 14, Plain},
        {1031, PushButton, "HON", 165, 53, 50, 14, Plain},
        {1044, PushButton, "重新開機", 223, 53, 80, 14, Plain},
        {1037, Edit, "", 7, 73, 93, 14, Plain},
        {1038, PushButton, "絕對移動", 108, 73, 50, 14, Plain},
        {1041, PushButton, "停止", 165, 73, 50, 34, Plain},
        {1045, PushButton, "上傳參數到電腦", 223, 73, 80, 14, Plain},
        {1039, Edit, "", 7, 93, 93, 14, Plain},
        {1040, PushButton, "相對移動", 108, 93, 50, 14, Plain},
        {1046, PushButton, "下載參數到驅動器", 223, 93, 80, 14, Plain},
        {1042, Edit, "", 7, 113, 93, 14, Plain},
        {1043, PushButton, "固定動力運動(20000~-20000)", 108, 113, 110, 14, Plain},
        {1047, PushButton, "上傳程式到電腦", 223, 113, 80, 14, Plain},
        {1048, PushButton, "下載程式到驅動器", 223, 133, 80, 14, Plain},
    };
    static constexpr Dialog dialog{104, "", 310, 200, "細明體", 9, ChildPage, controls};
    return dialog;
}

}  // namespace res::dialogs
