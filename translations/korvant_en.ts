<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_TW">
<context>
    <name>BusScan</name>
    <message>
        <source>掃描的範圍必須在 1 到 247 之內，由小到大</source>
        <translation>The scan&apos;s range must lie within 1 to 247, from low to high</translation>
    </message>
    <message>
        <source>每個 ID 的時限必須是 1 到 60000 毫秒</source>
        <translation>The time limit per ID must be 1 to 60000 ms</translation>
    </message>
</context>
<context>
    <name>CAboutDlg</name>
    <message>
        <source>KORVANT設定器, %1</source>
        <translation>KORVANT Configurator, %1</translation>
    </message>
</context>
<context>
    <name>CCompareDlg</name>
    <message>
        <source>與檔案比較 - %1</source>
        <translation>Compare with file - %1</translation>
    </message>
    <message>
        <source>參數</source>
        <translation>Parameter</translation>
    </message>
    <message>
        <source>設定名稱</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>驅動器</source>
        <translation>Drive</translation>
    </message>
    <message>
        <source>檔案</source>
        <translation>File</translation>
    </message>
    <message>
        <source>寫入驅動器</source>
        <translation>Write to drive</translation>
    </message>
    <message>
        <source>關閉</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>驅動器與 %1 的參數全部相同。</source>
        <translation>The drive&apos;s parameters are all the same as in %1.</translation>
    </message>
    <message>
        <source>（沒有）</source>
        <translation>(none)</translation>
    </message>
    <message>
        <source>寫入沒有完成（%1），驅動器的參數可能只寫入一部分。</source>
        <translation>The write did not finish (%1); the drive&apos;s parameters may be written only in part.</translation>
    </message>
    <message>
        <source>已寫入，讀回後與 %1 全部相同。</source>
        <translation>Written; read back, all the same as in %1.</translation>
    </message>
    <message numerus="yes">
        <source>驅動器與 %1 有 %n 個參數不同。</source>
        <translation>
            <numerusform>The drive and %1 differ in %n parameter.</numerusform>
            <numerusform>The drive and %1 differ in %n parameters.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>已寫入，讀回後仍有 %n 個參數不同。</source>
        <translation>
            <numerusform>Written; read back, %n parameter still differs.</numerusform>
            <numerusform>Written; read back, %n parameters still differ.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CDlgFwUpgrade</name>
    <message>
        <source>%1
%2
驅動器沒有收到任何資料。</source>
        <translation>%1
%2
Nothing was sent to the drive.</translation>
    </message>
    <message>
        <source>等待驅動器回應</source>
        <translation>Waiting for the drive</translation>
    </message>
    <message>
        <source>驅動器韌體上傳中</source>
        <translation>Updating the firmware</translation>
    </message>
    <message>
        <source>驅動器韌體上傳完成</source>
        <translation>Firmware update complete</translation>
    </message>
    <message>
        <source>驅動器韌體上傳失敗</source>
        <translation>Firmware update failed</translation>
    </message>
</context>
<context>
    <name>CDlgTab1</name>
    <message>
        <source>絕對移動：沒有目標位置，未送出</source>
        <translation>Absolute move: no target position, nothing sent</translation>
    </message>
    <message>
        <source>相對移動：沒有移動距離，未送出</source>
        <translation>Relative move: no distance, nothing sent</translation>
    </message>
</context>
<context>
    <name>CDlgTab4</name>
    <message>
        <source>開始測試</source>
        <translation>Start test</translation>
    </message>
    <message>
        <source>停止測試</source>
        <translation>Stop test</translation>
    </message>
    <message>
        <source>40001-49999: 保持暫存器 0-9998
400001-465536: 保持暫存器 0-65535
0-40000: 暫存器位址本身</source>
        <translation>40001-49999: holding registers 0-9998
400001-465536: holding registers 0-65535
0-40000: the register address itself</translation>
    </message>
    <message>
        <source>Device ID 必須是 1 到 247：0 會寫到匯流排上的每一台驅動器。</source>
        <translation>Device ID must be 1 to 247: 0 would write to every drive on the bus.</translation>
    </message>
    <message>
        <source>Address 不是暫存器位址：請輸入 40001-49999、400001-465536 或 0-40000。</source>
        <translation>Address is no register address: enter 40001-49999, 400001-465536 or 0-40000.</translation>
    </message>
    <message>
        <source>COM%1 正由終端機使用：請先按「關閉」，或選另一個通訊埠。</source>
        <translation>COM%1 is in use by the terminal: press “Close” first, or choose another port.</translation>
    </message>
    <message>
        <source>測試沒有開始：系統無法啟動它的執行緒（%1）</source>
        <translation>The test did not start: the system could not start its thread (%1)</translation>
    </message>
</context>
<context>
    <name>CModbusMasterDlg</name>
    <message>
        <source>Modbus 設定 (*.json)|*.json|所有檔案 (*)|*||</source>
        <translation>Modbus setup (*.json)|*.json|All files (*)|*||</translation>
    </message>
    <message>
        <source>CSV 檔 (*.csv)|*.csv||</source>
        <translation>CSV file (*.csv)|*.csv||</translation>
    </message>
    <message>
        <source>Modbus 主站</source>
        <translation>Modbus master</translation>
    </message>
    <message>
        <source>Modbus 主站無法開始：系統無法啟動它的執行緒（%1）</source>
        <translation>The Modbus master cannot start: the system could not start its thread (%1)</translation>
    </message>
    <message>
        <source>未連線</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>連線</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>RTU（序列埠）</source>
        <translation>RTU (serial port)</translation>
    </message>
    <message>
        <source>TCP（閘道）</source>
        <translation>TCP (gateway)</translation>
    </message>
    <message>
        <source>重整</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>主機</source>
        <translation>Host</translation>
    </message>
    <message>
        <source>TCP 埠</source>
        <translation>TCP port</translation>
    </message>
    <message>
        <source>回應時限 (ms)</source>
        <translation>Response limit (ms)</translation>
    </message>
    <message>
        <source>裝置 ID</source>
        <translation>Device ID</translation>
    </message>
    <message>
        <source>功能</source>
        <translation>Function</translation>
    </message>
    <message>
        <source>位址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>數量</source>
        <translation>Count</translation>
    </message>
    <message>
        <source>格式</source>
        <translation>Format</translation>
    </message>
    <message>
        <source>單一值用 16/15</source>
        <translation>Use 16/15</translation>
    </message>
    <message>
        <source>要求</source>
        <translation>Requests</translation>
    </message>
    <message>
        <source>回應</source>
        <translation>Answers</translation>
    </message>
    <message>
        <source>逾時</source>
        <translation>Timeouts</translation>
    </message>
    <message>
        <source>CRC 錯誤</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>例外</source>
        <translation>Exceptions</translation>
    </message>
    <message>
        <source>狀態</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>新增列</source>
        <translation>Add row</translation>
    </message>
    <message>
        <source>刪除列</source>
        <translation>Remove row</translation>
    </message>
    <message>
        <source>開始輪詢</source>
        <translation>Start polling</translation>
    </message>
    <message>
        <source>記錄到檔案…</source>
        <translation>Log to file…</translation>
    </message>
    <message>
        <source>儲存設定…</source>
        <translation>Save setup…</translation>
    </message>
    <message>
        <source>載入設定…</source>
        <translation>Load setup…</translation>
    </message>
    <message>
        <source>週期 (ms)</source>
        <translation>Period (ms)</translation>
    </message>
    <message>
        <source>列</source>
        <translation>Row</translation>
    </message>
    <message>
        <source>值</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>經過</source>
        <translation>Age</translation>
    </message>
    <message>
        <source>繪圖</source>
        <translation>Plot</translation>
    </message>
    <message>
        <source>線圈與保持暫存器的值可以改：按 Enter 寫入（幾個值以空白分開：寫入連續的位址）</source>
        <translation>Coil and holding register values can be changed: Enter writes them (several values, separated by blanks, go to consecutive addresses)</translation>
    </message>
    <message>
        <source>掃描匯流排</source>
        <translation>Scan the bus</translation>
    </message>
    <message>
        <source>掃描</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>從 ID</source>
        <translation>From ID</translation>
    </message>
    <message>
        <source>到 ID</source>
        <translation>To ID</translation>
    </message>
    <message>
        <source>每個 ID 的時限 (ms)</source>
        <translation>Time limit per ID (ms)</translation>
    </message>
    <message>
        <source>裝置 ID、位址與數量都要是整數</source>
        <translation>Device ID, address and count must be whole numbers</translation>
    </message>
    <message>
        <source>中斷</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>停止輪詢</source>
        <translation>Stop polling</translation>
    </message>
    <message>
        <source>不記錄</source>
        <translation>Stop logging</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>連線中：%1</source>
        <translation>Connecting: %1</translation>
    </message>
    <message>
        <source>週期必須是 0 到 3600000 毫秒</source>
        <translation>The period must be 0 to 3600000 ms</translation>
    </message>
    <message>
        <source>沒有可以輪詢的列：每一列的狀態說明原因</source>
        <translation>No row can be polled: each row&apos;s status says why</translation>
    </message>
    <message>
        <source>記錄到 %1</source>
        <translation>Logging to %1</translation>
    </message>
    <message>
        <source>已記錄到 %1</source>
        <translation>Logged to %1</translation>
    </message>
    <message>
        <source>輪詢時記錄到 %1</source>
        <translation>Will log to %1 while polling</translation>
    </message>
    <message>
        <source>無法寫入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>設定已儲存到 %1</source>
        <translation>Setup saved to %1</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 不是 Modbus 設定：%2（沒有改變任何設定）</source>
        <translation>%1 is no Modbus setup: %2 (nothing was changed)</translation>
    </message>
    <message>
        <source>已載入 %1</source>
        <translation>Loaded %1</translation>
    </message>
    <message>
        <source>沒有寫入：%1</source>
        <translation>Not written: %1</translation>
    </message>
    <message>
        <source>沒有寫入：只在輪詢時寫入，請先開始輪詢</source>
        <translation>Not written: values are written only while polling; start the poll first</translation>
    </message>
    <message>
        <source>寫入中：裝置 %1 位址 %2（功能 %3）</source>
        <translation>Writing: device %1, address %2 (function %3)</translation>
    </message>
    <message>
        <source>已連線：%1</source>
        <translation>Connected: %1</translation>
    </message>
    <message>
        <source>無法連線：%1</source>
        <translation>Cannot connect: %1</translation>
    </message>
    <message>
        <source>無法連線到 %1：%2</source>
        <translation>Cannot connect to %1: %2</translation>
    </message>
    <message>
        <source>已寫入：裝置 %1 位址 %2 起 %3 個（功能 %4），裝置已確認</source>
        <translation>Written: device %1, %3 from address %2 (function %4), confirmed by the device</translation>
    </message>
    <message>
        <source>沒有寫入：裝置 %1 位址 %2（功能 %3）：%4</source>
        <translation>Not written: device %1, address %2 (function %3): %4</translation>
    </message>
    <message>
        <source>記錄停止：%1</source>
        <translation>Logging stopped: %1</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message numerus="yes">
        <source>掃描已取消：問了 %1 個 ID，%n 個回應</source>
        <translation>
            <numerusform>Scan cancelled: %1 IDs asked, %n answered</numerusform>
            <numerusform>Scan cancelled: %1 IDs asked, %n answered</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>掃描停止：%1；問了 %2 個 ID，%n 個回應</source>
        <translation>
            <numerusform>Scan stopped: %1; %2 IDs asked, %n answered</numerusform>
            <numerusform>Scan stopped: %1; %2 IDs asked, %n answered</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>掃描完成：%n 個 ID 回應</source>
        <translation>
            <numerusform>Scan done: %n ID answered</numerusform>
            <numerusform>Scan done: %n IDs answered</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CNetworkPortsDlg</name>
    <message>
        <source>網路通訊埠</source>
        <translation>Network ports</translation>
    </message>
    <message>
        <source>rfc2217://主機:埠 或 tcp://主機:埠</source>
        <translation>rfc2217://host:port or tcp://host:port</translation>
    </message>
    <message>
        <source> 秒</source>
        <translation> s</translation>
    </message>
    <message>
        <source>新增</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>更新</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>移除</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>通訊埠</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>位址</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>連線逾時</source>
        <translation>Connect timeout</translation>
    </message>
    <message>
        <source>RFC 2217 與原始 TCP 都不加密、不驗證身分：請只在工廠的網路上使用，或經由 ssh 通道連線。</source>
        <translation>Neither RFC 2217 nor raw TCP encrypts or authenticates: use them only on the factory&apos;s network, or through an ssh tunnel.</translation>
    </message>
    <message>
        <source>「%1」不是網路通訊埠的位址：請寫成 rfc2217://主機:埠 或 tcp://主機:埠。</source>
        <translation>“%1” is no network port address: write it as rfc2217://host:port or tcp://host:port.</translation>
    </message>
    <message>
        <source>COM%1 已是 %2：請先移除它，或選另一個號碼。</source>
        <translation>COM%1 is %2 already: remove it first, or choose another number.</translation>
    </message>
    <message>
        <source>請先在清單中選擇要更新的通訊埠。</source>
        <translation>Choose the port to update in the list first.</translation>
    </message>
</context>
<context>
    <name>CPELRIXDlg</name>
    <message>
        <source>程式下載中 %1/%2</source>
        <translation>Downloading the program %1/%2</translation>
    </message>
    <message>
        <source>工具</source>
        <translation>Tools</translation>
    </message>
    <message>
        <source>顯示時間戳記</source>
        <translation>Show timestamps</translation>
    </message>
    <message>
        <source>最近的狀態…</source>
        <translation>Status history…</translation>
    </message>
    <message>
        <source>Modbus 主站…</source>
        <translation>Modbus master…</translation>
    </message>
    <message>
        <source>即時圖表…</source>
        <translation>Live plot…</translation>
    </message>
    <message>
        <source>網路通訊埠…</source>
        <translation>Network ports…</translation>
    </message>
    <message>
        <source>KORVANT設定器 - %1</source>
        <translation>KORVANT Configurator - %1</translation>
    </message>
    <message>
        <source>通訊模式</source>
        <translation>Communication</translation>
    </message>
    <message>
        <source>參數設定</source>
        <translation>Parameters</translation>
    </message>
    <message>
        <source>參數設定2</source>
        <translation>Parameters 2</translation>
    </message>
    <message>
        <source>馬達機種設定</source>
        <translation>Motor model</translation>
    </message>
    <message>
        <source>Modbos測試</source>
        <translation>Modbus test</translation>
    </message>
    <message>
        <source>沒有開始：系統無法啟動它的執行緒（%1）</source>
        <translation>Not started: the system cannot start its thread (%1)</translation>
    </message>
    <message>
        <source>終端機</source>
        <translation>Terminal</translation>
    </message>
    <message>
        <source>開啟通訊埠</source>
        <translation>Open the port</translation>
    </message>
    <message>
        <source>關閉通訊埠</source>
        <translation>Close the port</translation>
    </message>
    <message>
        <source>清除接收區</source>
        <translation>Clear the receive view</translation>
    </message>
    <message>
        <source>接收區上限…</source>
        <translation>Receive view limit…</translation>
    </message>
    <message>
        <source>取消進行中的作業	Esc</source>
        <translation>Cancel the running operation	Esc</translation>
    </message>
</context>
<context>
    <name>CPlotDlg</name>
    <message>
        <source>CSV 檔 (*.csv)|*.csv||</source>
        <translation>CSV file (*.csv)|*.csv||</translation>
    </message>
    <message>
        <source>PNG 圖檔 (*.png)|*.png||</source>
        <translation>PNG image (*.png)|*.png||</translation>
    </message>
    <message>
        <source>即時圖表</source>
        <translation>Live plot</translation>
    </message>
    <message>
        <source>時間（秒）</source>
        <translation>Time (s)</translation>
    </message>
    <message>
        <source>暫停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>時間：全部</source>
        <translation>Time: all</translation>
    </message>
    <message>
        <source>值：自動</source>
        <translation>Values: auto</translation>
    </message>
    <message>
        <source>匯出全部 CSV…</source>
        <translation>Export all (CSV)…</translation>
    </message>
    <message>
        <source>匯出顯示範圍 CSV…</source>
        <translation>Export shown (CSV)…</translation>
    </message>
    <message>
        <source>匯出 PNG…</source>
        <translation>Export PNG…</translation>
    </message>
    <message>
        <source>顯示（秒）</source>
        <translation>Show (s)</translation>
    </message>
    <message>
        <source>游標：把滑鼠移到圖上</source>
        <translation>Cursor: move the mouse over the plot</translation>
    </message>
    <message>
        <source>上升</source>
        <translation>Rising</translation>
    </message>
    <message>
        <source>下降</source>
        <translation>Falling</translation>
    </message>
    <message>
        <source>準備觸發</source>
        <translation>Arm trigger</translation>
    </message>
    <message>
        <source>觸發未準備</source>
        <translation>Trigger not armed</translation>
    </message>
    <message>
        <source>觸發：</source>
        <translation>Trigger:</translation>
    </message>
    <message>
        <source>越過</source>
        <translation>crossing</translation>
    </message>
    <message>
        <source>最多 %1 個數列：略過 %2</source>
        <translation>At most %1 series: %2 left out</translation>
    </message>
    <message>
        <source>已觸發：%1 於 %2 s</source>
        <translation>Triggered: %1 at %2 s</translation>
    </message>
    <message>
        <source>繼續</source>
        <translation>Resume</translation>
    </message>
    <message>
        <source>游標 %1 s：%2</source>
        <translation>Cursor %1 s: %2</translation>
    </message>
    <message>
        <source>&#x3000;</source>
        <translation>   </translation>
    </message>
    <message>
        <source>%1 筆樣本（最多保留最新的 %2 筆），%3 個數列</source>
        <translation>Samples: %1 (the newest %2 kept at most), series: %3</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>還沒有數列可以觸發</source>
        <translation>No series to trigger on yet</translation>
    </message>
    <message>
        <source>越過的準位不是數字：%1</source>
        <translation>The level to cross is no number: %1</translation>
    </message>
    <message>
        <source>等待 %1 %2越過 %3…</source>
        <translation>Waiting for %1 to cross %3 %2…</translation>
    </message>
    <message>
        <source>向上</source>
        <translation>upwards</translation>
    </message>
    <message>
        <source>向下</source>
        <translation>downwards</translation>
    </message>
    <message>
        <source>沒有樣本可以匯出</source>
        <translation>No samples to export</translation>
    </message>
    <message>
        <source>無法寫入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>圖已匯出到 %1</source>
        <translation>Plot exported to %1</translation>
    </message>
    <message>
        <source>無法產生 PNG 圖</source>
        <translation>Cannot make the PNG picture</translation>
    </message>
    <message numerus="yes">
        <source>已匯出 %n 筆到 %1</source>
        <translation>
            <numerusform>%n sample exported to %1</numerusform>
            <numerusform>%n samples exported to %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>CReceiveView</name>
    <message>
        <source>複製(&amp;C)</source>
        <translation>&amp;Copy</translation>
    </message>
    <message>
        <source>全選(&amp;A)</source>
        <translation>Select &amp;all</translation>
    </message>
</context>
<context>
    <name>CTabPage</name>
    <message>
        <source>出廠值命令已送出（%1）</source>
        <translation>Factory values command sent (%1)</translation>
    </message>
</context>
<context>
    <name>CaptureFiles</name>
    <message>
        <source>無法儲存 %1
%2</source>
        <translation>Cannot save %1
%2</translation>
    </message>
</context>
<context>
    <name>CliMain</name>
    <message>
        <source>korvant-cli: %1
用法：korvant-cli --help
</source>
        <translation>korvant-cli: %1
Usage: korvant-cli --help
</translation>
    </message>
    <message>
        <source>沒有找到通訊埠
</source>
        <translation>No port found
</translation>
    </message>
    <message>
        <source>埠</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>裝置</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>結束碼</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>結果</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>korvant-cli: KORVANT_PORTS: 略過 %1（不是 COM&lt;n&gt;=&lt;裝置&gt;）
</source>
        <translation>korvant-cli: KORVANT_PORTS: %1 skipped (not COM&lt;n&gt;=&lt;device&gt;)
</translation>
    </message>
    <message>
        <source>兩個埠都叫 %1：FILE 的 {port} 分不出它們</source>
        <translation>Two ports are both called %1: the {port} of FILE cannot tell them apart</translation>
    </message>
    <message>
        <source>--port %1（%2）與 --port %3（%4）是同一個裝置</source>
        <translation>--port %1 (%2) and --port %3 (%4) are the same device</translation>
    </message>
    <message>
        <source>korvant-cli: %1：%2
</source>
        <translation>korvant-cli: %1: %2
</translation>
    </message>
    <message>
        <source>korvant-cli: 無法寫入標準輸出：%1
</source>
        <translation>korvant-cli: cannot write standard output: %1
</translation>
    </message>
</context>
<context>
    <name>CliRequest</name>
    <message>
        <source>用法：
  korvant-cli ports [--json]
  korvant-cli --port P [--port P]... [--baud N] [--connect-timeout S] [--json] [--quiet]
              [--read-version] COMMAND
  korvant-cli --version

COMMAND：
  params save FILE            讀取驅動器的參數區塊，寫入 FILE
  params load FILE [--verify[=all]]
                              下載 FILE 的參數；--verify 之後再讀回，比較參數下載寫入的參數
                              （--verify=all：每一個）
  params diff FILE            比較驅動器與 FILE 的參數
  program load FILE           下載程式檔
  firmware FILE [--no-backup] [--timeout MS]
                              以 Intel HEX 檔更新驅動器韌體（先備份參數）
  version                     顯示驅動器的版本
  send TEXT [--expect PROMPT] [--timeout MS]
                              送出一行命令，顯示回應
  modbus-rate [--seconds N] [--id N] [--address A] [--value V]
                              Modbus 寫入暫存器的每秒次數
  modbus read --function 1|2|3|4 --address A --count N [--id ID] [--format F]
  modbus write --address A [--coil] [--multiple] [--id ID] [--format F] VALUE...
  modbus scan [--from A] [--to B] [--limit-ms MS]
  modbus poll --row ID:FUNCTION:ADDRESS:COUNT[:F]... --period MS (--count N | --seconds S)
              [--format csv|json]
                              Modbus RTU 主站：讀取、寫入、掃描匯流排、輪詢
  log [--seconds S] [--format csv|json]
                              記錄驅動器印出的數值（pos:1234,vel:56 或 12 34）

P 是通訊埠清單中的 COM 名稱（KORVANT_PORTS，或程式找到的順序；com1 即 COM1），
或裝置路徑（含 /，照給的樣子使用）。只開啟終端機裝置：一般檔案、具名管道或其他
裝置不會被開啟。P 也可以是網路上的通訊埠：rfc2217://主機:埠（RFC 2217 伺服器，
例如 ser2net 或 labgrid）或 tcp://主機:埠（原始 TCP，線路設定由伺服器決定），
或 COMn=裝置或位址（以 COMn 為名）。同一個裝置不可給兩次。--connect-timeout：
網路通訊埠開啟時最多等伺服器幾秒（1-120，預設 5）。RFC 2217 與原始 TCP 不加密、
不驗證身分。
--port 可給多次：每台驅動器同時執行，各用一個執行緒；FILE 中的 {port}
換成各埠的名稱（COM 名稱或裝置檔名）。--baud 預設 9600（8 位元、無同位、
1 停止位元、XON/XOFF）。結果在標準輸出：找到的內容，然後一張表列出各埠的結束碼
與結果；--json 時每個埠一行 JSON 記錄：工具與版本、命令與引數、埠與裝置、開始與
結束的時間、每個檔案的大小與 SHA-256、送出的行數與位元組數、結果碼 code 與結果
（欄位見 man korvant-cli；用法錯誤時也有一個記錄）。送出的每個位元組都離開通訊埠
後才結束。進度在標準錯誤：終端機上每台驅動器一行，就地更新；不是終端機時每個階段
一行，檔案每送出十分之一一行；--quiet 不顯示進度與說明，只有結果。--read-version：
命令結束後再讀取驅動器的版本（記錄的 drive_version）。--version：工具的版本與授權。

結束碼：0 完成（diff、--verify：相同）；1 有差異或驅動器沒有確認（modbus：例外回應）；
2 用法或檔案錯誤；3 通訊埠無法開啟；4 驅動器沒有回應（一個位元組也沒有收到；modbus：
逾時或回應有錯）、連線中斷或有位元組沒有送出；5 無法寫入標準輸出；130 被中斷。
多個埠時取其中最大的。各命令的說明：korvant-cli COMMAND --help
</source>
        <translation>Usage:
  korvant-cli ports [--json]
  korvant-cli --port P [--port P]... [--baud N] [--connect-timeout S] [--json] [--quiet]
              [--read-version] COMMAND
  korvant-cli --version

COMMAND:
  params save FILE            read the drive&apos;s parameter block and write it to FILE
  params load FILE [--verify[=all]]
                              download the parameters of FILE; --verify reads them back
                              and compares those the parameter download writes
                              (--verify=all: every one)
  params diff FILE            compare the drive&apos;s parameters with those of FILE
  program load FILE           download a program file
  firmware FILE [--no-backup] [--timeout MS]
                              update the drive&apos;s firmware from an Intel HEX file
                              (the parameters backed up first)
  version                     show the drive&apos;s version
  send TEXT [--expect PROMPT] [--timeout MS]
                              send one command line and show the answer
  modbus-rate [--seconds N] [--id N] [--address A] [--value V]
                              Modbus register writes per second
  modbus read --function 1|2|3|4 --address A --count N [--id ID] [--format F]
  modbus write --address A [--coil] [--multiple] [--id ID] [--format F] VALUE...
  modbus scan [--from A] [--to B] [--limit-ms MS]
  modbus poll --row ID:FUNCTION:ADDRESS:COUNT[:F]... --period MS (--count N | --seconds S)
              [--format csv|json]
                              Modbus RTU master: read, write, scan the bus, poll
  log [--seconds S] [--format csv|json]
                              log the values the drive prints (pos:1234,vel:56 or 12 34)

P is a COM name of the port list (KORVANT_PORTS, or the order the program finds the
ports in; com1 is COM1), or a device path (with a /, used as given). Only terminal
devices are opened: a regular file, a named pipe or another device is not. P may also
be a port on the network: rfc2217://host:port (an RFC 2217 server, such as ser2net or
labgrid) or tcp://host:port (raw TCP, the server sets the line), or COMn=device or
address (named COMn). The same device may not be given twice. --connect-timeout: how
many seconds to wait for the server when a network port opens (1-120, default 5).
RFC 2217 and raw TCP are neither encrypted nor authenticated.
--port may be given several times: the drives run at once, each on a thread of its
own; {port} in FILE becomes each port&apos;s name (the COM name or the device&apos;s file
name). --baud defaults to 9600 (8 data bits, no parity, 1 stop bit, XON/XOFF).
Results go to standard output: what was found, then a table of each port&apos;s exit code
and result; with --json a JSON record a line for each port: tool and version, command
and arguments, port and device, start and end times, each file&apos;s size and SHA-256,
the lines and bytes sent, the outcome code and the result (the fields are in
man korvant-cli; a usage error has a record too). The tool ends only once every byte
sent has left the port. Progress goes to standard error: on a terminal a line for each
drive, updated in place; elsewhere a line for each stage and for each tenth of a file
sent; --quiet shows no progress and no notes, only the results. --read-version: read
the drive&apos;s version once the command has ended (drive_version in the record).
--version: the tool&apos;s version and licence.

Exit codes: 0 done (diff, --verify: the same); 1 differences, or not confirmed by the
drive (modbus: an exception reply); 2 a usage or file error; 3 the port cannot be
opened; 4 no answer from the drive (not a byte received; modbus: a timeout or a bad
reply), the connection lost, or bytes not sent; 5 standard output cannot be written;
130 interrupted.
With several ports, the highest of them. Each command&apos;s help: korvant-cli COMMAND --help
</translation>
    </message>
    <message>
        <source>korvant-cli ports [--json]
列出通訊埠：COM 名稱、裝置、/dev/serial/by-id 名稱、USB 廠商:產品與序號，
以及目前的使用者能否開啟。KORVANT_PORTS 中的網路通訊埠列出它的位址，
「可開啟」一欄為「網路」（伺服器是否回應，開啟時才知道）。
</source>
        <translation>korvant-cli ports [--json]
Lists the ports: COM name, device, /dev/serial/by-id name, USB vendor:product and
serial number, and whether the current user may open it. A network port of
KORVANT_PORTS is listed with its address, and “network” in the “Opens” column
(whether its server answers is known only when it is opened).
</translation>
    </message>
    <message>
        <source>korvant-cli --port P params save FILE
送出 ULC，把驅動器的參數區塊（{ 到 }，每行 CR LF）寫入 FILE；
寫成的檔案可由 params load 與視窗的參數下載讀回。檔案只在完整寫好後取代舊檔。
</source>
        <translation>korvant-cli --port P params save FILE
Sends ULC and writes the drive&apos;s parameter block ({ to }, each line ending in CR LF)
to FILE; params load and the window&apos;s parameter download read the file back. The file
replaces the old one only once it is written whole.
</translation>
    </message>
    <message>
        <source>korvant-cli --port P params diff FILE
讀取驅動器的參數區塊，與 FILE 逐一比較：每個不同的參數一行，
PN 編號、頁面上的設定名稱、驅動器的值與檔案的值。相同時結束碼 0，不同時 1。
</source>
        <translation>korvant-cli --port P params diff FILE
Reads the drive&apos;s parameter block and compares it with FILE, one parameter at a time:
a line for each parameter that differs, with its PN number, the setting&apos;s name on the
page, the drive&apos;s value and the file&apos;s. Exit code 0 when they are the same, 1 when not.
</translation>
    </message>
    <message>
        <source>korvant-cli --port P version
送出 ?VER，顯示驅動器的版本文字（記錄的 drive_version）。
</source>
        <translation>korvant-cli --port P version
Sends ?VER and shows the drive&apos;s version text (drive_version in the record).
</translation>
    </message>
    <message>
        <source>korvant-cli --port P send TEXT [--expect PROMPT] [--timeout MS]
送出 TEXT（補上 CR LF），顯示回應：有 --expect 時直到收到 PROMPT 或逾時
（預設 10000 ms，沒收到時結束碼 4），否則等 --timeout（預設 1000 ms）。
</source>
        <translation>korvant-cli --port P send TEXT [--expect PROMPT] [--timeout MS]
Sends TEXT (with CR LF added) and shows the answer: with --expect until PROMPT arrives
or the time runs out (default 10000 ms; exit code 4 when it does not arrive), else for
--timeout (default 1000 ms).
</translation>
    </message>
    <message>
        <source>korvant-cli --port P modbus read --function 1|2|3|4 --address A --count N [--id ID] [--format F]
讀取裝置 ID（1-247，預設 1）從位址 A（0-65535，線上的位址）起的 N 個：功能 1 線圈、
2 離散輸入（最多 2000），3 保持暫存器、4 輸入暫存器（最多 125）。每個值一行
「位址 值」。F 是值的格式：unsigned（預設）、signed、hex、binary，或 32 位元的
int32-abcd、int32-cdab、int32-badc、int32-dcba、float-abcd、float-cdab、
float-badc、float-dcba（A 是最高位元組；每個值兩個暫存器，N 要是偶數）。
共用選項：--baud、--parity N|E|O、--data-bits 7|8、--stop-bits 1|2（預設 8N1）、
--timeout MS（等回應，預設 1000）。結束碼 0 有回應，1 例外回應，4 逾時或回應有錯。
</source>
        <translation>korvant-cli --port P modbus read --function 1|2|3|4 --address A --count N [--id ID] [--format F]
Reads N items of device ID (1-247, default 1) from address A (0-65535, the address on
the line): function 1 coils, 2 discrete inputs (at most 2000), 3 holding registers,
4 input registers (at most 125). A line for each value: “address value”. F is the
values&apos; format: unsigned (the default), signed, hex, binary, or the 32-bit
int32-abcd, int32-cdab, int32-badc, int32-dcba, float-abcd, float-cdab,
float-badc, float-dcba (A is the most significant byte; two registers a value, N must
be even). Shared options: --baud, --parity N|E|O, --data-bits 7|8, --stop-bits 1|2
(default 8N1), --timeout MS (the wait for a reply, default 1000). Exit code 0 for a
reply, 1 for an exception reply, 4 for a timeout or a bad reply.
</translation>
    </message>
    <message>
        <source>korvant-cli --port P modbus write --address A [--coil] [--multiple] [--id ID] [--format F] VALUE...
從位址 A 起寫入 VALUE（格式 F，與 read 相同；--coil：線圈，0 或 1）。一個值：功能 06
（--coil：05）；幾個值或 32 位元格式：16（15）；--multiple：一個值也用 16（15），給只收
16 的裝置。最多 123 個暫存器或 1968 個線圈。裝置確認了才是完成。
</source>
        <translation>korvant-cli --port P modbus write --address A [--coil] [--multiple] [--id ID] [--format F] VALUE...
Writes VALUE from address A (format F, as for read; --coil: coils, 0 or 1). One value:
function 06 (--coil: 05); several values or a 32-bit format: 16 (15); --multiple: 16
(15) for one value too, for devices that take only 16. At most 123 registers or 1968
coils. Done only once the device has confirmed.
</translation>
    </message>
    <message>
        <source>korvant-cli --port P modbus scan [--from A] [--to B] [--limit-ms MS]
對裝置 ID A 到 B（預設 1 到 247）各送一個短的要求（讀取保持暫存器 0），
每個等 MS 毫秒（預設 100），一行列出一個回應的 ID；例外回應也算在。
有 ID 回應時結束碼 0，沒有時 4。
</source>
        <translation>korvant-cli --port P modbus scan [--from A] [--to B] [--limit-ms MS]
Sends a short request (a read of holding register 0) to each device ID from A to B
(default 1 to 247), waits MS milliseconds for each (default 100), and lists a line for
each ID that answers; an exception reply counts too. Exit code 0 when an ID answers,
4 when none does.
</translation>
    </message>
    <message>
        <source>korvant-cli --port P modbus poll --row ID:FUNCTION:ADDRESS:COUNT[:F]... --period MS
                                 (--count N | --seconds S) [--format csv|json]
每 MS 毫秒依序讀取每一列（--row 可給多次，欄位與 read 相同），共 N 次或 S 秒。
每次一行，寫在標準輸出：csv（預設，第一行是欄位名稱：time 與每個值的
ID/功能/位址）或 json（每次一個物件）；最後的結果表在標準錯誤（json 時在標準輸出，
一個物件）。只用一個 --port。結束碼取所有要求中最差的。
</source>
        <translation>korvant-cli --port P modbus poll --row ID:FUNCTION:ADDRESS:COUNT[:F]... --period MS
                                 (--count N | --seconds S) [--format csv|json]
Every MS milliseconds reads each row in turn (--row may be given several times, its
fields as for read), N times or for S seconds. A line each time on standard output:
csv (the default; the first line holds the field names: time and each value&apos;s
ID/function/address) or json (an object each time); the result table at the end goes to
standard error (with json to standard output, as one object). One --port only. The exit
code is the worst of all the requests&apos;.
</translation>
    </message>
    <message>
        <source>korvant-cli --port P log [--seconds S] [--format csv|json]
讀取驅動器程式印出的數值行，S 秒（1-86400）或直到 Ctrl-C，每行一個樣本寫在標準輸出：
一行中以逗號、空白或 tab 分開的 name:value、name=value（名稱即數列名稱）或純數字
（數列 1、2、…）；沒有數字的行略過。csv（預設）：第一行是欄位名稱 time 與各數列，
出現新的數列時再寫一次；json：每個樣本一個物件 {&quot;time&quot;:…,&quot;values&quot;:{…}}。
time 是行尾到達的本地時間，含毫秒。最後的結果在標準錯誤（json 時在標準輸出）。
只用一個 --port。結束碼 0 完成（沒有 --seconds 時 Ctrl-C 也是），130 在 S 秒之前
被中斷，4 連線中斷。
</source>
        <translation>korvant-cli --port P log [--seconds S] [--format csv|json]
Reads the value lines the drive&apos;s program prints, for S seconds (1-86400) or until
Ctrl-C, and writes a sample a line to standard output: in a line, name:value,
name=value (the name is the series&apos; name) or bare numbers (series 1, 2, …), separated
by commas, blanks or tabs; a line without a number is skipped. csv (the default): the
first line holds the field names, time and each series, written again when a new series
appears; json: an object a sample, {&quot;time&quot;:…,&quot;values&quot;:{…}}. time is the local time the
line&apos;s end arrived, with milliseconds. The result at the end goes to standard error
(with json to standard output). One --port only. Exit code 0 done (also Ctrl-C without
--seconds), 130 interrupted before S seconds, 4 the connection lost.
</translation>
    </message>
    <message>
        <source>korvant-cli --port P modbus-rate [--seconds N] [--id N] [--address A] [--value V]
以 Modbus RTU 反覆寫入一個保持暫存器（功能 06），顯示每秒確認的次數與平均。
預設 10 秒、裝置 ID 1（1-247）、位址 40400、值 1。
</source>
        <translation>korvant-cli --port P modbus-rate [--seconds N] [--id N] [--address A] [--value V]
Writes one holding register over and over with Modbus RTU (function 06) and shows the
confirmed writes of each second and their average. Defaults: 10 seconds, device ID 1
(1-247), address 40400, value 1.
</translation>
    </message>
    <message>
        <source>--port %1 沒有裝置</source>
        <translation>--port %1 has no device</translation>
    </message>
    <message>
        <source>--port %1：%2 不是網路通訊埠的位址（rfc2217://主機:埠 或 tcp://主機:埠）</source>
        <translation>--port %1: %2 is no network port address (rfc2217://host:port or tcp://host:port)</translation>
    </message>
    <message>
        <source>--version 不接受值</source>
        <translation>--version takes no value</translation>
    </message>
    <message>
        <source>--verify 只接受 --verify=all，不是 %1</source>
        <translation>--verify takes only --verify=all, not %1</translation>
    </message>
    <message>
        <source>%1 不接受值</source>
        <translation>%1 takes no value</translation>
    </message>
    <message>
        <source>不認得的選項 %1</source>
        <translation>Unknown option %1</translation>
    </message>
    <message>
        <source>%1 需要一個值</source>
        <translation>%1 needs a value</translation>
    </message>
    <message>
        <source>沒有命令</source>
        <translation>No command</translation>
    </message>
    <message>
        <source>params 之後要有 save、load 或 diff</source>
        <translation>params must be followed by save, load or diff</translation>
    </message>
    <message>
        <source>params 之後要有 save、load 或 diff，不是 %1</source>
        <translation>params must be followed by save, load or diff, not %1</translation>
    </message>
    <message>
        <source>program 之後要有 load</source>
        <translation>program must be followed by load</translation>
    </message>
    <message>
        <source>modbus 之後要有 read、write、scan 或 poll</source>
        <translation>modbus must be followed by read, write, scan or poll</translation>
    </message>
    <message>
        <source>modbus 之後要有 read、write、scan 或 poll，不是 %1</source>
        <translation>modbus must be followed by read, write, scan or poll, not %1</translation>
    </message>
    <message>
        <source>不認得的命令 %1</source>
        <translation>Unknown command %1</translation>
    </message>
    <message>
        <source>--row %1 不是 ID:功能:位址:數量[:格式]</source>
        <translation>--row %1 is not ID:FUNCTION:ADDRESS:COUNT[:FORMAT]</translation>
    </message>
    <message>
        <source>--row %1：ID、功能、位址與數量都要是整數</source>
        <translation>--row %1: the ID, function, address and count must all be whole numbers</translation>
    </message>
    <message>
        <source>--row %1：格式 %2 不是 %3 之一</source>
        <translation>--row %1: the format %2 is not one of %3</translation>
    </message>
    <message>
        <source>--row %1：%2（沒有送出任何要求）</source>
        <translation>--row %1: %2 (no request was sent)</translation>
    </message>
    <message>
        <source>--parity 必須是 N、E 或 O，不是 %1</source>
        <translation>--parity must be N, E or O, not %1</translation>
    </message>
    <message>
        <source>--data-bits 必須是 7 或 8，不是 %1</source>
        <translation>--data-bits must be 7 or 8, not %1</translation>
    </message>
    <message>
        <source>--stop-bits 必須是 1 或 2，不是 %1</source>
        <translation>--stop-bits must be 1 or 2, not %1</translation>
    </message>
    <message>
        <source>--id 必須是 1 到 247（0 是匯流排上的每一台），不是 %1</source>
        <translation>--id must be 1 to 247 (0 is every device on the bus), not %1</translation>
    </message>
    <message>
        <source>--function 必須是 1、2、3 或 4，不是 %1</source>
        <translation>--function must be 1, 2, 3 or 4, not %1</translation>
    </message>
    <message>
        <source>--address 必須是 0 到 65535（線上的位址），不是 %1</source>
        <translation>--address must be 0 to 65535 (the address on the line), not %1</translation>
    </message>
    <message>
        <source>--count 必須是 1 到 %1，不是 %2</source>
        <translation>--count must be 1 to %1, not %2</translation>
    </message>
    <message>
        <source>%1 必須是 1 到 247，不是 %2</source>
        <translation>%1 must be 1 to 247, not %2</translation>
    </message>
    <message>
        <source>--limit-ms 必須是 1 到 60000，不是 %1</source>
        <translation>--limit-ms must be 1 to 60000, not %1</translation>
    </message>
    <message>
        <source>--period 必須是 0 到 3600000 毫秒，不是 %1</source>
        <translation>--period must be 0 to 3600000 milliseconds, not %1</translation>
    </message>
    <message>
        <source>最多 %1 個 --row</source>
        <translation>At most %1 --row options</translation>
    </message>
    <message>
        <source>modbus read 需要 --function、--address 與 --count</source>
        <translation>modbus read needs --function, --address and --count</translation>
    </message>
    <message>
        <source>--format %1 不是 %2 之一</source>
        <translation>--format %1 is not one of %2</translation>
    </message>
    <message>
        <source>（沒有送出任何要求）</source>
        <translation> (no request was sent)</translation>
    </message>
    <message>
        <source>modbus write 需要 --address</source>
        <translation>modbus write needs --address</translation>
    </message>
    <message>
        <source>--from %1 大於 --to %2</source>
        <translation>--from %1 is greater than --to %2</translation>
    </message>
    <message>
        <source>modbus poll 需要至少一個 --row</source>
        <translation>modbus poll needs at least one --row</translation>
    </message>
    <message>
        <source>modbus poll 需要 --period</source>
        <translation>modbus poll needs --period</translation>
    </message>
    <message>
        <source>modbus poll 需要 --count 或 --seconds，其中一個</source>
        <translation>modbus poll needs one of --count and --seconds</translation>
    </message>
    <message>
        <source>modbus poll 的 --format 是 csv 或 json，不是 %1</source>
        <translation>The --format of modbus poll is csv or json, not %1</translation>
    </message>
    <message>
        <source>modbus write 需要要寫入的值 VALUE</source>
        <translation>modbus write needs the VALUE to write</translation>
    </message>
    <message>
        <source>send 需要要送出的文字</source>
        <translation>send needs the text to send</translation>
    </message>
    <message>
        <source>需要檔案 FILE</source>
        <translation>A FILE is needed</translation>
    </message>
    <message>
        <source>多餘的引數 %1</source>
        <translation>Argument %1 too many</translation>
    </message>
    <message>
        <source>FILE 不可為空</source>
        <translation>FILE may not be empty</translation>
    </message>
    <message>
        <source>--verify 只用於 params load</source>
        <translation>--verify is for params load only</translation>
    </message>
    <message>
        <source>--read-version 不用於 firmware：更新後驅動器要重新開機，才能讀取版本</source>
        <translation>--read-version is not for firmware: after the update the drive must restart before its version can be read</translation>
    </message>
    <message>
        <source>--read-version 只用於 params、program、version 與 send</source>
        <translation>--read-version is for params, program, version and send only</translation>
    </message>
    <message>
        <source>--no-backup 只用於 firmware</source>
        <translation>--no-backup is for firmware only</translation>
    </message>
    <message>
        <source>%1 只用於 modbus write</source>
        <translation>%1 is for modbus write only</translation>
    </message>
    <message>
        <source>modbus poll 不用 --json：用 --format json</source>
        <translation>modbus poll takes no --json: use --format json</translation>
    </message>
    <message>
        <source>log 不用 --json：用 --format json</source>
        <translation>log takes no --json: use --format json</translation>
    </message>
    <message>
        <source>--port 不可為空</source>
        <translation>--port may not be empty</translation>
    </message>
    <message>
        <source>--port %1 不是 COM 名稱，也不是裝置路徑</source>
        <translation>--port %1 is neither a COM name nor a device path</translation>
    </message>
    <message>
        <source>--port %1 給了兩次</source>
        <translation>--port %1 is given twice</translation>
    </message>
    <message>
        <source>--baud 必須是 4800、9600、19200、38400、57600 或 115200，不是 %1</source>
        <translation>--baud must be 4800, 9600, 19200, 38400, 57600 or 115200, not %1</translation>
    </message>
    <message>
        <source>--connect-timeout 必須是 1 到 120 秒，不是 %1</source>
        <translation>--connect-timeout must be 1 to 120 seconds, not %1</translation>
    </message>
    <message>
        <source>--expect 不可為空</source>
        <translation>--expect may not be empty</translation>
    </message>
    <message>
        <source>--timeout 必須是 0 到 3600000 的毫秒數，不是 %1</source>
        <translation>--timeout must be 0 to 3600000 milliseconds, not %1</translation>
    </message>
    <message>
        <source>--timeout 必須是 0 以上的毫秒數，不是 %1</source>
        <translation>--timeout must be milliseconds from 0 up, not %1</translation>
    </message>
    <message>
        <source>--timeout 必須是 1 到 60000 的毫秒數，不是 %1</source>
        <translation>--timeout must be 1 to 60000 milliseconds, not %1</translation>
    </message>
    <message>
        <source>log 的 --format 是 csv 或 json，不是 %1</source>
        <translation>The --format of log is csv or json, not %1</translation>
    </message>
    <message>
        <source>--seconds 必須是 1 到 86400，不是 %1</source>
        <translation>--seconds must be 1 to 86400, not %1</translation>
    </message>
    <message>
        <source>--id 必須是 1 到 247（0 會寫到匯流排上的每一台），不是 %1</source>
        <translation>--id must be 1 to 247 (0 would write to every device on the bus), not %1</translation>
    </message>
    <message>
        <source>--address %1 不是暫存器位址（40001-49999、400001-465536 或 0-40000）</source>
        <translation>--address %1 is no register address (40001-49999, 400001-465536 or 0-40000)</translation>
    </message>
    <message>
        <source>--value 必須是 0 到 65535，不是 %1</source>
        <translation>--value must be 0 to 65535, not %1</translation>
    </message>
    <message>
        <source>%1 不用於這個命令</source>
        <translation>%1 is not for this command</translation>
    </message>
    <message>
        <source>ports 不用 --port</source>
        <translation>ports takes no --port</translation>
    </message>
    <message>
        <source>ports 不用 --connect-timeout</source>
        <translation>ports takes no --connect-timeout</translation>
    </message>
    <message>
        <source>需要 --port</source>
        <translation>--port is needed</translation>
    </message>
    <message>
        <source>modbus poll 只用一個 --port</source>
        <translation>modbus poll takes one --port only</translation>
    </message>
    <message>
        <source>log 只用一個 --port</source>
        <translation>log takes one --port only</translation>
    </message>
    <message>
        <source>從幾台驅動器儲存時 FILE 要含 {port}，否則每台都寫到同一個檔案</source>
        <translation>Saving from several drives, FILE must hold {port}, or each would write to the same file</translation>
    </message>
    <message>
        <source>korvant-cli --port P params load FILE [--verify[=all]] [--go-on-without-prompts]
以參數下載的對話把 FILE 的參數區塊下載到驅動器（與視窗送出的位元組相同，
每 20 ms 一行），然後 SAVE C。--verify：再讀回參數區塊，逐一比較 FILE 中
參數下載寫入的參數（1 到 51、66 與 76），其他的列為沒有比較（驅動器保留它們
原來的值）；--verify=all：比較 FILE 中的每個參數。驅動器沒有送出等待的提示時
就此結束，不再送出；--go-on-without-prompts：像視窗一樣繼續送下去。
</source>
        <translation>korvant-cli --port P params load FILE [--verify[=all]] [--go-on-without-prompts]
Downloads the parameter block of FILE into the drive with the parameter download&apos;s
dialogue (the same bytes the window sends, a line every 20 ms), then SAVE C. --verify:
reads the parameter block back and compares, one by one, the parameters of FILE the
parameter download writes (1 to 51, 66 and 76); the others are listed as not compared
(the drive keeps their earlier values); --verify=all: compares every parameter of FILE.
When the drive does not send a prompt waited for, the download ends there and nothing
more is sent; --go-on-without-prompts: goes on as the window does.
</translation>
    </message>
    <message>
        <source>korvant-cli --port P program load FILE [--go-on-without-prompts]
以程式下載的對話把程式檔下載到驅動器，然後 SAVE P。進度顯示在標準錯誤。
驅動器沒有送出等待的提示時就此結束，不再送出；--go-on-without-prompts：
像視窗一樣繼續送下去。
空的程式檔（只有空白行）或不是文字的檔案（含 NUL 或控制字元）不送出任何位元組：
SAVE P 會把它存成驅動器的程式。
</source>
        <translation>korvant-cli --port P program load FILE [--go-on-without-prompts]
Downloads the program file into the drive with the program download&apos;s dialogue, then
SAVE P. Progress goes to standard error. When the drive does not send a prompt waited
for, the download ends there and nothing more is sent; --go-on-without-prompts: goes on
as the window does. An empty program file (blank lines only) or one that is not text
(NUL or control characters) sends no byte at all: SAVE P would store it as the drive&apos;s
program.
</translation>
    </message>
    <message>
        <source>korvant-cli --port P firmware FILE [--no-backup] [--timeout MS] [--go-on-without-prompts]
先檢查 FILE 是完整的 Intel HEX 檔；不是的話不送出任何位元組。接著讀取驅動器的
參數區塊，備份到 $XDG_DATA_HOME/korvant/backups（沒有回應的驅動器不備份，照常更新；
備份檔寫不成時停止，除非給了 --no-backup，那就完全不備份）。之後以 38400
baud 與 XON/XOFF 呼叫驅動器的載入程式，並立刻說明：請現在關閉驅動器的電源，
再重新開啟。載入程式 MS 毫秒內沒有回應時結束（no-answer，結束碼 4，韌體沒有
更新）；送出檔案後最多再等 MS 毫秒確認。MS 預設 1200000（20 分鐘，與視窗相同），
0 以上都可以。不用 --read-version：更新後驅動器要重新開機。載入程式沒有要求
檔案時不送出檔案；--go-on-without-prompts：像視窗一樣照樣送出。
</source>
        <translation>korvant-cli --port P firmware FILE [--no-backup] [--timeout MS] [--go-on-without-prompts]
First checks that FILE is a whole Intel HEX file; if it is not, no byte is sent. Then
reads the drive&apos;s parameter block and backs it up to $XDG_DATA_HOME/korvant/backups
(a drive that does not answer is not backed up and is updated all the same; a backup
file that cannot be written stops the update, unless --no-backup is given, which backs
up nothing). Then calls the drive&apos;s loader at 38400 baud with XON/XOFF and says at
once: switch the drive&apos;s power off now, and on again. Ends when the loader does not
answer within MS milliseconds (no-answer, exit code 4, the firmware not updated); once
the file is sent, waits at most MS milliseconds more for the confirmation. MS defaults
to 1200000 (20 minutes, as in the window); any value from 0 up will do. Not with
--read-version: the drive must restart after the update.
When the loader does not ask for the file, the file is not sent; --go-on-without-prompts:
sends it all the same, as the window does.
</translation>
    </message>
    <message>
        <source>--go-on-without-prompts 只用於 params load、program load 與 firmware</source>
        <translation>--go-on-without-prompts is only for params load, program load and firmware</translation>
    </message>
</context>
<context>
    <name>CommandText</name>
    <message>
        <source>%1 的第 %2 個字元「%3」（U+%4）不是單一位元組的字元：驅動器的命令語言沒有這個字元</source>
        <translation>Character %2 of %1, “%3” (U+%4), is not a single-byte character: the drive&apos;s command language has no such character</translation>
    </message>
</context>
<context>
    <name>DeviceInfo</name>
    <message>
        <source>序號 %1</source>
        <translation>serial number %1</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>Dialog100</name>
    <message>
        <source>KORVANT設定器, 1.0 版</source>
        <translation>KORVANT Configurator, version 1.0</translation>
    </message>
    <message>
        <source>伺服與步進驅動器設定程式</source>
        <translation>Servo/stepper drive setup</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>關於 KORVANT設定器</source>
        <translation>About KORVANT Configurator</translation>
    </message>
    <message>
        <source>授權條款：GPL-3.0-or-later</source>
        <translation>Licence: GPL-3.0-or-later</translation>
    </message>
</context>
<context>
    <name>Dialog102</name>
    <message>
        <source>資料</source>
        <translation>Data</translation>
    </message>
    <message>
        <source>接收 :</source>
        <translation>RX :</translation>
    </message>
    <message>
        <source>接收 : 0</source>
        <translation>Received : 0</translation>
    </message>
    <message>
        <source>清除</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>發送 : </source>
        <translation>TX : </translation>
    </message>
    <message>
        <source>發送 : 0</source>
        <translation>Sent : 0</translation>
    </message>
    <message>
        <source>發送</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>Enter即發送</source>
        <translation>Send on Enter</translation>
    </message>
    <message>
        <source>連接埠</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>每秒位元數</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>資料位元</source>
        <translation>Data bits</translation>
    </message>
    <message>
        <source>停止位元</source>
        <translation>Stop bits</translation>
    </message>
    <message>
        <source>同位檢查</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>流量控制</source>
        <translation>Flow control</translation>
    </message>
    <message>
        <source>None
XOn\XOff
硬體</source>
        <translation>None
XOn\XOff
Hardware</translation>
    </message>
    <message>
        <source>重整</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>開啟</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>自動重新連線</source>
        <translation>Reconnect on its own</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>KORVANT設定器</source>
        <translation>KORVANT Configurator</translation>
    </message>
</context>
<context>
    <name>Dialog104</name>
    <message>
        <source>回原點速度</source>
        <translation>Home speed</translation>
    </message>
    <message>
        <source>回原點</source>
        <translation>Home</translation>
    </message>
    <message>
        <source>回通訊出廠值</source>
        <translation>Comm defaults</translation>
    </message>
    <message>
        <source>JOG 速度</source>
        <translation>JOG speed</translation>
    </message>
    <message>
        <source>馬達正轉</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>馬達反轉</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>儲存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>MOVE 速度</source>
        <translation>MOVE speed</translation>
    </message>
    <message>
        <source>重新開機</source>
        <translation>Reboot</translation>
    </message>
    <message>
        <source>絕對移動</source>
        <translation>Absolute</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>上傳參數到電腦</source>
        <translation>Parameters to PC</translation>
    </message>
    <message>
        <source>相對移動</source>
        <translation>Relative</translation>
    </message>
    <message>
        <source>下載參數到驅動器</source>
        <translation>Parameters to drive</translation>
    </message>
    <message>
        <source>固定動力運動(20000~-20000)</source>
        <translation>Fixed power (20000~-20000)</translation>
    </message>
    <message>
        <source>上傳程式到電腦</source>
        <translation>Program to PC</translation>
    </message>
    <message>
        <source>下載程式到驅動器</source>
        <translation>Program to drive</translation>
    </message>
</context>
<context>
    <name>Dialog105</name>
    <message>
        <source>0=順時針旋轉 1=逆時針旋轉</source>
        <translation>0=clockwise 1=counterclockwise</translation>
    </message>
    <message>
        <source>正極限 0=OFF 1=HIGH 2=LOW</source>
        <translation>Positive limit 0=OFF 1=HIGH 2=LOW</translation>
    </message>
    <message>
        <source>負極限 0=OFF 1=HIGH 2=LOW</source>
        <translation>Negative limit 0=OFF 1=HIGH 2=LOW</translation>
    </message>
    <message>
        <source>電磁剎車 0=OFF 1=ON</source>
        <translation>Brake 0=OFF 1=ON</translation>
    </message>
    <message>
        <source>加速度</source>
        <translation>Acceleration</translation>
    </message>
    <message>
        <source>最高速度</source>
        <translation>Maximum speed</translation>
    </message>
    <message>
        <source>脈波解析度分子</source>
        <translation>Pulse res. numerator</translation>
    </message>
    <message>
        <source>脈波解析度分母</source>
        <translation>Pulse res. denominator</translation>
    </message>
    <message>
        <source>KP設定伺服比例控制增益</source>
        <translation>KP proportional gain</translation>
    </message>
    <message>
        <source>KD設定伺服積分控制增益</source>
        <translation>KD integral gain</translation>
    </message>
    <message>
        <source>KI設定伺服微分控制增益</source>
        <translation>KI derivative gain</translation>
    </message>
    <message>
        <source>通訊電子齒輪比分母</source>
        <translation>Comm e-gear denominator</translation>
    </message>
    <message>
        <source>通訊電子齒輪比分子</source>
        <translation>Comm e-gear numerator</translation>
    </message>
    <message>
        <source>IKP設定步進伺服比例控制增益</source>
        <translation>IKP stepper prop. gain</translation>
    </message>
    <message>
        <source>IKD設定步進伺服比例控制增益</source>
        <translation>IKD stepper prop. gain</translation>
    </message>
    <message>
        <source>IKI設定步進伺服比例控制增益</source>
        <translation>IKI stepper prop. gain</translation>
    </message>
    <message>
        <source>IMN步進連續電流</source>
        <translation>IMN cont. current</translation>
    </message>
    <message>
        <source>IMX步進最大電流</source>
        <translation>IMX max. current</translation>
    </message>
    <message>
        <source>回Pusle出廠值</source>
        <translation>Pulse defaults</translation>
    </message>
    <message>
        <source>儲存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>重新開機</source>
        <translation>Reboot</translation>
    </message>
</context>
<context>
    <name>Dialog106</name>
    <message>
        <source>1 : 選擇驅動器</source>
        <translation>1 : Choose drive</translation>
    </message>
    <message>
        <source>2 : 選擇馬達種類</source>
        <translation>2 : Choose motor</translation>
    </message>
    <message>
        <source>3 : 設定控制馬達方式</source>
        <translation>3 : Control mode</translation>
    </message>
    <message>
        <source>4 : 確認</source>
        <translation>4 : Confirm</translation>
    </message>
    <message>
        <source>儲存設定加重新開機</source>
        <translation>Save and reboot</translation>
    </message>
    <message>
        <source>5 : 測試(PULSE模式無法輸入)</source>
        <translation>5 : Test (no input in PULSE mode)</translation>
    </message>
    <message>
        <source>馬達反轉</source>
        <translation>Reverse</translation>
    </message>
    <message>
        <source>馬達正轉</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>驅動器版本更新</source>
        <translation>Update firmware</translation>
    </message>
</context>
<context>
    <name>Dialog107</name>
    <message>
        <source>測試</source>
        <translation>Test</translation>
    </message>
    <message>
        <source>每秒次數</source>
        <translation>Writes per second</translation>
    </message>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>Dialog108</name>
    <message>
        <source>0=不執行程式 1=開機自動執行程式</source>
        <translation>0=program not run 1=program runs at power-on</translation>
    </message>
    <message>
        <source>1=110V工作 2=220V工作(修改後需加按回到出廠值) </source>
        <translation>1=110V 2=220V (after a change, restore factory values) </translation>
    </message>
    <message>
        <source>0=相對座標 1=單轉絶對座標 2=多轉絶對座標(需加電池)(*)</source>
        <translation>0=relative 1=single-turn abs. 2=multi-turn abs. (battery)(*)</translation>
    </message>
    <message>
        <source>RS232/RS485的工作速度</source>
        <translation>RS232/RS485 working speed</translation>
    </message>
    <message>
        <source>RS232/RS485的JOG速度</source>
        <translation>RS232/RS485 JOG speed</translation>
    </message>
    <message>
        <source>編碼器最大誤差量,運轉時超過會ERR4</source>
        <translation>Largest encoder error, beyond it ERR4 in motion</translation>
    </message>
    <message>
        <source>容許最大W數輸出,超過則會ERR3</source>
        <translation>Largest output power in W, beyond it ERR3</translation>
    </message>
    <message>
        <source>設定電流極限1=0.01A</source>
        <translation>Current limit 1=0.01A</translation>
    </message>
    <message>
        <source>設定積分電流極限1=0.01A</source>
        <translation>Integral current limit 1=0.01A</translation>
    </message>
    <message>
        <source>通訊模式(0 RS232 ASC)(2 MOBUS 984 RTU)(3 MOBUSE ASC)</source>
        <translation>Comm mode (0 RS232 ASC)(2 MOBUS 984 RTU)(3 MOBUSE ASC)</translation>
    </message>
    <message>
        <source>MOBUSE 984 RTU站號設定 0~FF 16進制 (*)</source>
        <translation>MOBUSE 984 RTU station 0~FF hexadecimal (*)</translation>
    </message>
    <message>
        <source>KELD多軸連線(0:主機)(1:第二台)(2:第三台)</source>
        <translation>KELD multi-axis link (0:master)(1:second)(2:third)</translation>
    </message>
    <message>
        <source>KELD多軸連線0主機.共連線幾台(2:2台)(3:3台)以此類推最多16台(*)</source>
        <translation>KELD multi-axis, master 0: drives (2:2)(3:3) etc., up to 16 (*)</translation>
    </message>
    <message>
        <source>回點速度</source>
        <translation>Home return speed</translation>
    </message>
    <message>
        <source>回原點模式</source>
        <translation>Homing mode</translation>
    </message>
    <message>
        <source>0開機不自動校相位 1開機不自動校相位(*)</source>
        <translation>0=no phase alignment at start 1=no phase alignment at start(*)</translation>
    </message>
</context>
<context>
    <name>Dialog109</name>
    <message>
        <source>確定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>驅動器版本更新</source>
        <translation>Drive firmware update</translation>
    </message>
</context>
<context>
    <name>DialogueEnding</name>
    <message>
        <source>參數下載完成</source>
        <translation>Parameter download complete</translation>
    </message>
    <message>
        <source>參數下載未確認</source>
        <translation>Parameter download not confirmed</translation>
    </message>
    <message>
        <source>程式下載完成</source>
        <translation>Program download complete</translation>
    </message>
    <message>
        <source>程式下載未確認</source>
        <translation>Program download not confirmed</translation>
    </message>
    <message>
        <source>馬達機種設定完成</source>
        <translation>Motor model set</translation>
    </message>
    <message>
        <source>馬達機種設定未確認</source>
        <translation>Motor model setup not confirmed</translation>
    </message>
    <message>
        <source>驅動器韌體上傳完成</source>
        <translation>Firmware update complete</translation>
    </message>
    <message>
        <source>驅動器韌體上傳失敗</source>
        <translation>Firmware update failed</translation>
    </message>
    <message>
        <source>參數已讀取</source>
        <translation>Parameters read</translation>
    </message>
    <message>
        <source>驅動器沒有回應參數區塊</source>
        <translation>The drive sent no parameter block</translation>
    </message>
    <message>
        <source>版本已讀取</source>
        <translation>Version read</translation>
    </message>
    <message>
        <source>驅動器沒有回應 ?VER</source>
        <translation>The drive did not answer ?VER</translation>
    </message>
    <message>
        <source>已開啟</source>
        <translation>Opened</translation>
    </message>
    <message>
        <source>開啟失敗</source>
        <translation>Open failed</translation>
    </message>
    <message>
        <source>程式已全部送出，沒有存檔</source>
        <translation>the whole program was sent, not saved</translation>
    </message>
    <message>
        <source>程式只送出 %1/%2 行，沒有存檔</source>
        <translation>only %1/%2 program lines sent, not saved</translation>
    </message>
    <message>
        <source>韌體檔已全部送出，驅動器沒有確認</source>
        <translation>the whole firmware file was sent, not confirmed by the drive</translation>
    </message>
    <message>
        <source>韌體只送出 %1/%2 行</source>
        <translation>only %1/%2 firmware lines sent</translation>
    </message>
    <message>
        <source>已取消</source>
        <translation>Cancelled</translation>
    </message>
    <message>
        <source>%1 已斷線</source>
        <translation>%1 disconnected</translation>
    </message>
    <message>
        <source>傳送受阻，沒有送完</source>
        <translation>Sending was held up, not all sent</translation>
    </message>
    <message>
        <source>未連線</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>參數檔沒有參數區塊，沒有下載</source>
        <translation>The parameter file holds no parameter block, nothing downloaded</translation>
    </message>
    <message>
        <source>檔案無法讀取，沒有下載</source>
        <translation>The file cannot be read, nothing downloaded</translation>
    </message>
    <message>
        <source>不是可下載的程式檔，沒有下載</source>
        <translation>Not a program file the drive can take, nothing downloaded</translation>
    </message>
    <message>
        <source>不是 Intel HEX 檔，沒有下載</source>
        <translation>Not an Intel HEX file, nothing downloaded</translation>
    </message>
    <message>
        <source>另一個作業進行中</source>
        <translation>Another operation is running</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>參數區塊已全部送出，沒有存檔</source>
        <translation>the whole parameter block was sent, not saved</translation>
    </message>
    <message>
        <source>參數區塊只送出 %1/%2 行，沒有存檔</source>
        <translation>only %1/%2 lines of the parameter block sent, not saved</translation>
    </message>
    <message>
        <source>驅動器沒有送出等待的回應，沒有再送出任何位元組</source>
        <translation>The drive did not send the answer waited for; nothing more was sent</translation>
    </message>
</context>
<context>
    <name>DialogueRunner</name>
    <message>
        <source>驅動器沒有回應（沒有收到任何位元組）</source>
        <translation>The drive did not answer (not a byte received)</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>Documents</name>
    <message>
        <source>沒有安裝文件「%1」。
它應在這個資料夾裡：
%2</source>
        <translation>The document “%1” is not installed.
It belongs in this folder:
%2</translation>
    </message>
    <message>
        <source>沒有安裝程式範例。
它們應在這個資料夾裡：
%1</source>
        <translation>The sample programs are not installed.
They belong in this folder:
%1</translation>
    </message>
</context>
<context>
    <name>DriveCatalogue</name>
    <message>
        <source>MT=H8610 兩相步進馬達4線式</source>
        <translation>MT=H8610 two-phase stepper motor, 4-wire</translation>
    </message>
    <message>
        <source>MT=H5610 兩相步進馬達4線式</source>
        <translation>MT=H5610 two-phase stepper motor, 4-wire</translation>
    </message>
    <message>
        <source>MT=H350A 三相步進馬達</source>
        <translation>MT=H350A three-phase stepper motor</translation>
    </message>
    <message>
        <source>MT=H561A 兩相步進馬達</source>
        <translation>MT=H561A two-phase stepper motor</translation>
    </message>
    <message>
        <source>MT=H4280 兩相步進馬達4線式</source>
        <translation>MT=H4280 two-phase stepper motor, 4-wire</translation>
    </message>
    <message>
        <source>MT=H3428 4POL 150W伺服馬達</source>
        <translation>MT=H3428 4POL 150W servo motor</translation>
    </message>
    <message>
        <source>MT=H3420 2POL空芯杯馬達</source>
        <translation>MT=H3420 2POL coreless motor</translation>
    </message>
    <message>
        <source>MT=H1410 東元80W無刷伺服馬達</source>
        <translation>MT=H1410 TECO 80W brushless servo motor</translation>
    </message>
    <message>
        <source>MT=H1510 東元110W無刷伺服馬達</source>
        <translation>MT=H1510 TECO 110W brushless servo motor</translation>
    </message>
    <message>
        <source>MT=H3250 150W伺服馬達解析2000</source>
        <translation>MT=H3250 150W servo, res. 2000</translation>
    </message>
    <message>
        <source>MT=H3280 150W伺服馬達解析10000</source>
        <translation>MT=H3280 150W servo, res. 10000</translation>
    </message>
    <message>
        <source>MT=H6160 二相步進馬達</source>
        <translation>MT=H6160 two-phase stepper motor</translation>
    </message>
    <message>
        <source>MT=H2180 KELD 400W伺服馬達解析10000</source>
        <translation>MT=H2180 KELD 400W servo, res. 10000</translation>
    </message>
    <message>
        <source>MT=H2250 KELD 550W伺服馬達解析2000</source>
        <translation>MT=H2250 KELD 550W servo, res. 2000</translation>
    </message>
    <message>
        <source>MT=H2280 KELD 550W伺服馬達解析10000</source>
        <translation>MT=H2280 KELD 550W servo, res. 10000</translation>
    </message>
    <message>
        <source>MT=H2380 KELD 750W伺服馬達解析10000</source>
        <translation>MT=H2380 KELD 750W servo, res. 10000</translation>
    </message>
    <message>
        <source>MT=H1630 TAMAGAWA 400W伺服馬達解析10000</source>
        <translation>MT=H1630 TAMAGAWA 400W servo, res. 10000</translation>
    </message>
    <message>
        <source>MT=H861A 兩相步進馬達</source>
        <translation>MT=H861A two-phase stepper motor</translation>
    </message>
    <message>
        <source>MT=H1930 碩陽1000W~20000W伺服馬達解析10000</source>
        <translation>MT=H1930 Shuoyang 1000W~20000W servo, res. 10000</translation>
    </message>
    <message>
        <source>開迴路模式(IMD=0)</source>
        <translation>Open loop (IMD=0)</translation>
    </message>
    <message>
        <source>速度環模式(IMD=1)</source>
        <translation>Speed loop (IMD=1)</translation>
    </message>
    <message>
        <source>電流環模式(IMD=2)</source>
        <translation>Current loop (IMD=2)</translation>
    </message>
    <message>
        <source>速度加電流限制模式(IMD=3)</source>
        <translation>Speed loop with current limit (IMD=3)</translation>
    </message>
</context>
<context>
    <name>DriveJob</name>
    <message>
        <source>讀取參數</source>
        <translation>Reading the parameters</translation>
    </message>
    <message>
        <source>讀回驗證</source>
        <translation>Verifying the read-back</translation>
    </message>
    <message>
        <source>備份參數</source>
        <translation>Backing up the parameters</translation>
    </message>
    <message>
        <source>參數下載</source>
        <translation>Parameter download</translation>
    </message>
    <message>
        <source>程式下載</source>
        <translation>Program download</translation>
    </message>
    <message>
        <source>韌體更新</source>
        <translation>Firmware update</translation>
    </message>
    <message>
        <source>讀取版本</source>
        <translation>Reading the version</translation>
    </message>
    <message>
        <source>送出</source>
        <translation>Sending</translation>
    </message>
    <message>
        <source>（沒有此參數）</source>
        <translation>(no such parameter)</translation>
    </message>
    <message>
        <source>PN%1%2：驅動器 %3，檔案 %4%5</source>
        <translation>PN%1%2: drive %3, file %4%5</translation>
    </message>
    <message>
        <source>：等待載入程式</source>
        <translation>: waiting for the loader</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>%1 ms 內沒有收到 %2</source>
        <translation>%2 not received within %1 ms</translation>
    </message>
    <message>
        <source>已送出</source>
        <translation>Sent</translation>
    </message>
    <message>
        <source>（沒有更新；--no-backup 不備份就更新）</source>
        <translation> (not updated; --no-backup updates without a backup)</translation>
    </message>
    <message>
        <source>%1（%2）</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1：%2（沒有送出任何位元組）</source>
        <translation>%1: %2 (no byte was sent)</translation>
    </message>
    <message>
        <source>開啟通訊埠</source>
        <translation>Opening the port</translation>
    </message>
</context>
<context>
    <name>DriveParameters</name>
    <message>
        <source>驅動器的回應不是參數區塊：%1</source>
        <translation>The drive&apos;s answer is not a parameter block: %1</translation>
    </message>
    <message>
        <source>無法寫入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>%1，讀回驗證：%2</source>
        <translation>%1, checked by reading back: %2</translation>
    </message>
    <message numerus="yes">
        <source>%n 個參數全部相同</source>
        <translation>
            <numerusform>the %n parameter is the same</numerusform>
            <numerusform>all %n parameters are the same</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n 個參數不同</source>
        <translation>
            <numerusform>%n parameter differs</numerusform>
            <numerusform>%n parameters differ</numerusform>
        </translation>
    </message>
    <message>
        <source>（參數下載不寫入的 %1 個參數沒有比較）</source>
        <translation> (parameters the parameter download does not write, not compared: %1)</translation>
    </message>
    <message>
        <source>沒有比較（參數下載不寫入）：%1</source>
        <translation>Not compared (the parameter download does not write them): %1</translation>
    </message>
    <message numerus="yes">
        <source>驅動器在 %1內沒有送出完整的參數區塊（收到 %n 個位元組）</source>
        <translation>
            <numerusform>The drive sent no whole parameter block within %1 (%n byte received)</numerusform>
            <numerusform>The drive sent no whole parameter block within %1 (%n bytes received)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DurationText</name>
    <message>
        <source>%1 分鐘</source>
        <translation>%1 min</translation>
    </message>
    <message>
        <source>%1 秒</source>
        <translation>%1 s</translation>
    </message>
</context>
<context>
    <name>FirmwareUpdate</name>
    <message>
        <source>請重新開機</source>
        <translation>Please restart the drive</translation>
    </message>
    <message>
        <source>驅動器沒有回報韌體上傳完成。</source>
        <translation>The drive did not report the firmware update complete.</translation>
    </message>
    <message>
        <source>傳送受阻，韌體沒有傳完。</source>
        <translation>Sending was held up, the firmware was not all sent.</translation>
    </message>
    <message>
        <source>連線中斷：韌體檔已全部送出，驅動器沒有確認完成。</source>
        <translation>The connection was lost: the whole firmware file was sent, the drive did not confirm it.</translation>
    </message>
    <message>
        <source>韌體更新已取消：韌體檔已全部送出，驅動器沒有確認完成。</source>
        <translation>Firmware update cancelled: the whole firmware file was sent, the drive did not confirm it.</translation>
    </message>
    <message>
        <source>連線中斷，韌體沒有傳完。</source>
        <translation>The connection was lost, the firmware was not all sent.</translation>
    </message>
    <message>
        <source>韌體更新已取消，韌體沒有傳完。</source>
        <translation>Firmware update cancelled, the firmware was not all sent.</translation>
    </message>
    <message>
        <source>
驅動器仍在載入程式中等待，可以再更新一次。</source>
        <translation>
The drive still waits in its loader: the update can be run again.</translation>
    </message>
    <message>
        <source>等待驅動器的載入程式回應：請現在關閉驅動器的電源，再重新開啟</source>
        <translation>Waiting for the drive&apos;s loader to answer: switch the drive&apos;s power off now, and on again</translation>
    </message>
    <message>
        <source>驅動器的載入程式在 %1內沒有回應，韌體沒有更新</source>
        <translation>The drive&apos;s loader did not answer within %1: the firmware was not updated</translation>
    </message>
    <message>
        <source>載入程式沒有要求韌體檔，韌體檔沒有送出。</source>
        <translation>The loader did not ask for the firmware file; the file was not sent.</translation>
    </message>
</context>
<context>
    <name>IntelHex</name>
    <message>
        <source>空白</source>
        <translation>a blank</translation>
    </message>
    <message>
        <source>位元組 0x%1</source>
        <translation>byte 0x%1</translation>
    </message>
    <message>
        <source>含有 NUL 位元組，這是二進位檔而不是 Intel HEX 文字檔</source>
        <translation>holds a NUL byte: this is a binary file, not an Intel HEX text file</translation>
    </message>
    <message>
        <source>行中有單獨的 CR 字元（行尾只能是 LF 或 CR LF）</source>
        <translation>a lone CR in the line (a line may end only in LF or CR LF)</translation>
    </message>
    <message>
        <source>不是以 &apos;:&apos; 開頭</source>
        <translation>does not start with &apos;:&apos;</translation>
    </message>
    <message>
        <source>第 %1 個字元 %2 不是十六進位數字</source>
        <translation>character %1, %2, is not a hexadecimal digit</translation>
    </message>
    <message>
        <source>十六進位數字的個數是奇數（%1 個），記錄不完整</source>
        <translation>an odd count of hexadecimal digits (%1): the record is incomplete</translation>
    </message>
    <message>
        <source>長度欄位為 %1（%2 個資料位元組），但記錄中有 %3 個資料位元組</source>
        <translation>the length field is %1 (data bytes: %2), but the record holds data bytes: %3</translation>
    </message>
    <message>
        <source>檢查碼錯誤（應為 %1，檔案中為 %2）</source>
        <translation>wrong checksum (%1 expected, %2 in the file)</translation>
    </message>
    <message>
        <source>記錄類型 %1 不存在（只能是 00 到 05）</source>
        <translation>there is no record type %1 (only 00 to 05)</translation>
    </message>
    <message>
        <source>類型 %1 的記錄應有 %2 個資料位元組，但有 %3 個</source>
        <translation>a record of type %1 holds data bytes: %2, this one: %3</translation>
    </message>
    <message>
        <source>第 %1 行：%2</source>
        <translation>Line %1: %2</translation>
    </message>
    <message>
        <source>檔案是空的</source>
        <translation>The file is empty</translation>
    </message>
    <message>
        <source>空白行（記錄之間不可有空行）</source>
        <translation>an empty line (records may have no empty lines between them)</translation>
    </message>
    <message>
        <source>結束記錄之後還有資料</source>
        <translation>data after the end-of-file record</translation>
    </message>
    <message>
        <source>檔案中沒有任何記錄，只有空行</source>
        <translation>The file holds no records, only empty lines</translation>
    </message>
    <message>
        <source>檔案沒有結束記錄 (:00000001FF)，檔案可能不完整</source>
        <translation>The file has no end-of-file record (:00000001FF): it may be incomplete</translation>
    </message>
    <message numerus="yes">
        <source>記錄太短（只有 %n 個位元組，至少要 %1 個）</source>
        <translation>
            <numerusform>the record is too short (%n byte, %1 at least)</numerusform>
            <numerusform>the record is too short (%n bytes, %1 at least)</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>LanguageMenu</name>
    <message>
        <source>程式下次啟動時會使用選擇的語言。</source>
        <translation>The program speaks the chosen language from its next start.</translation>
    </message>
    <message>
        <source>語言 (Language)</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>依系統設定</source>
        <translation>Follow the system</translation>
    </message>
    <message>
        <source>中文（繁體）</source>
        <translation>Chinese (Traditional)</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
</context>
<context>
    <name>LogJob</name>
    <message>
        <source>讀了 %1 行，%2 個樣本</source>
        <translation>Lines read: %1, samples: %2</translation>
    </message>
    <message>
        <source>%1 已斷線；%2</source>
        <translation>%1 disconnected; %2</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>無法寫入標準輸出，記錄停止；%1</source>
        <translation>Standard output cannot be written, the log stopped; %1</translation>
    </message>
    <message>
        <source>最多 %1 個數列：略過 %2</source>
        <translation>At most %1 series: %2 left out</translation>
    </message>
    <message>
        <source>結束時還有 %1 個收到的位元組沒有記錄</source>
        <translation>%1 bytes received were not logged at the end</translation>
    </message>
</context>
<context>
    <name>Menu</name>
    <message>
        <source>檔案</source>
        <translation>File</translation>
    </message>
    <message>
        <source>儲存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>接收資料</source>
        <translation>Received data</translation>
    </message>
    <message>
        <source>傳送資料</source>
        <translation>Send box</translation>
    </message>
    <message>
        <source>離開</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>KELD產品</source>
        <translation>KELD products</translation>
    </message>
    <message>
        <source>馬達驅動器</source>
        <translation>Motor drives</translation>
    </message>
    <message>
        <source>簡介和尺寸圖</source>
        <translation>Overview and dimensions</translation>
    </message>
    <message>
        <source>接線圖</source>
        <translation>Wiring diagram</translation>
    </message>
    <message>
        <source>整合式馬達</source>
        <translation>Integrated motors</translation>
    </message>
    <message>
        <source>兩相步進馬達</source>
        <translation>Two-phase stepper motors</translation>
    </message>
    <message>
        <source>28型步進馬達</source>
        <translation>Size 28 stepper motor</translation>
    </message>
    <message>
        <source>35型步進馬達</source>
        <translation>Size 35 stepper motor</translation>
    </message>
    <message>
        <source>39型步進馬達</source>
        <translation>Size 39 stepper motor</translation>
    </message>
    <message>
        <source>42型步進馬達</source>
        <translation>Size 42 stepper motor</translation>
    </message>
    <message>
        <source>56型步進馬達</source>
        <translation>Size 56 stepper motor</translation>
    </message>
    <message>
        <source>60型步進馬達</source>
        <translation>Size 60 stepper motor</translation>
    </message>
    <message>
        <source>KELD功能說明</source>
        <translation>KELD reference</translation>
    </message>
    <message>
        <source>232指令表</source>
        <translation>RS232 command table</translation>
    </message>
    <message>
        <source>Modbus 指令表</source>
        <translation>Modbus command table</translation>
    </message>
    <message>
        <source>參數表</source>
        <translation>Parameter table</translation>
    </message>
    <message>
        <source>ERR異常表</source>
        <translation>ERR fault table</translation>
    </message>
    <message>
        <source>DN狀態表</source>
        <translation>DN status table</translation>
    </message>
    <message>
        <source>RS485多軸連線圖示</source>
        <translation>RS485 multi-axis wiring</translation>
    </message>
    <message>
        <source>KELD多軸連線圖示</source>
        <translation>KELD multi-axis wiring</translation>
    </message>
    <message>
        <source>記事本程式範例</source>
        <translation>Sample programs</translation>
    </message>
</context>
<context>
    <name>MissingPrompt</name>
    <message>
        <source>參數區塊 %1/%2 行</source>
        <translation>parameter block %1/%2 lines</translation>
    </message>
    <message>
        <source>程式 %1/%2 行</source>
        <translation>program %1/%2 lines</translation>
    </message>
    <message>
        <source>韌體檔 %1/%2 行</source>
        <translation>firmware file %1/%2 lines</translation>
    </message>
    <message>
        <source>資料 %1/%2 行</source>
        <translation>data %1/%2 lines</translation>
    </message>
    <message>
        <source>「%1」</source>
        <translation>&quot;%1&quot;</translation>
    </message>
    <message>
        <source>空行</source>
        <translation>an empty line</translation>
    </message>
    <message>
        <source>%1 ×%2</source>
        <translation>%1 ×%2</translation>
    </message>
    <message>
        <source>沒有等到%1</source>
        <translation>no %1 came</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message numerus="yes">
        <source>送出 %1 之後，驅動器在 %2內送出 %n 個位元組，但沒有%3：沒有再送出任何位元組（已送出：%4）</source>
        <translation>
            <numerusform>After %1 the drive sent %n byte within %2 but not %3: nothing more was sent (sent: %4)</numerusform>
            <numerusform>After %1 the drive sent %n bytes within %2 but not %3: nothing more was sent (sent: %4)</numerusform>
        </translation>
    </message>
    <message>
        <source>送出 %1 之後，驅動器在 %2內沒有送出%3：沒有再送出任何位元組（已送出：%4）</source>
        <translation>After %1 the drive did not send %3 within %2: nothing more was sent (sent: %4)</translation>
    </message>
</context>
<context>
    <name>ModbusJob</name>
    <message>
        <source>已讀取 %1 個值（功能 %2）</source>
        <translation>Values read: %1 (function %2)</translation>
    </message>
    <message>
        <source>已寫入 %1 個%2（功能 %3），裝置已確認</source>
        <translation>Written: %1 %2 (function %3), confirmed by the device</translation>
    </message>
    <message>
        <source>線圈</source>
        <translation>coils</translation>
    </message>
    <message>
        <source>暫存器</source>
        <translation>registers</translation>
    </message>
    <message>
        <source>%1 已斷線（%2）；問了 %3 個 ID</source>
        <translation>%1 disconnected (%2); IDs asked: %3</translation>
    </message>
    <message>
        <source>掃描被中斷（問了 %1 個 ID）</source>
        <translation>Scan interrupted (IDs asked: %1)</translation>
    </message>
    <message>
        <source>ID %1 到 %2 沒有裝置回應</source>
        <translation>No device answered among IDs %1 to %2</translation>
    </message>
    <message>
        <source>ID %1 到 %2 有 %3 個裝置回應：%4</source>
        <translation>Devices that answered among IDs %1 to %2: %3: %4</translation>
    </message>
    <message>
        <source>輪詢 %1 次：%2 個要求，%3 個回應</source>
        <translation>Polled %1 times: requests %2, replies %3</translation>
    </message>
    <message>
        <source>%1 已斷線（%2）；%3</source>
        <translation>%1 disconnected (%2); %3</translation>
    </message>
    <message>
        <source>無法寫入標準輸出，輪詢停止；%1</source>
        <translation>Standard output cannot be written, the poll stopped; %1</translation>
    </message>
</context>
<context>
    <name>ModbusLink</name>
    <message>
        <source>回應時限必須是 1 到 60000 毫秒</source>
        <translation>The response limit must be 1 to 60000 ms</translation>
    </message>
    <message>
        <source>需要閘道的主機名稱或位址</source>
        <translation>The gateway&apos;s host name or address is needed</translation>
    </message>
    <message>
        <source>TCP 埠必須是 1 到 65535</source>
        <translation>The TCP port must be 1 to 65535</translation>
    </message>
    <message>
        <source>沒有選擇通訊埠</source>
        <translation>No port chosen</translation>
    </message>
    <message>
        <source>不支援的速率 %1</source>
        <translation>Unsupported speed %1</translation>
    </message>
    <message>
        <source>同位必須是 N、E 或 O</source>
        <translation>The parity must be N, E or O</translation>
    </message>
    <message>
        <source>資料位元必須是 7 或 8</source>
        <translation>The data bits must be 7 or 8</translation>
    </message>
    <message>
        <source>停止位元必須是 1 或 2</source>
        <translation>The stop bits must be 1 or 2</translation>
    </message>
</context>
<context>
    <name>ModbusReply</name>
    <message>
        <source>不合法的功能</source>
        <translation>illegal function</translation>
    </message>
    <message>
        <source>不合法的資料位址</source>
        <translation>illegal data address</translation>
    </message>
    <message>
        <source>不合法的資料值</source>
        <translation>illegal data value</translation>
    </message>
    <message>
        <source>從站裝置故障</source>
        <translation>slave device failure</translation>
    </message>
    <message>
        <source>已接受，處理中</source>
        <translation>acknowledged, in progress</translation>
    </message>
    <message>
        <source>從站裝置忙碌</source>
        <translation>slave device busy</translation>
    </message>
    <message>
        <source>否定確認</source>
        <translation>negative acknowledge</translation>
    </message>
    <message>
        <source>記憶體同位錯誤</source>
        <translation>memory parity error</translation>
    </message>
    <message>
        <source>閘道路徑無法使用</source>
        <translation>gateway path unavailable</translation>
    </message>
    <message>
        <source>閘道後的裝置沒有回應</source>
        <translation>gateway target device failed to respond</translation>
    </message>
    <message>
        <source>未定義的例外</source>
        <translation>undefined exception</translation>
    </message>
    <message>
        <source>已回應</source>
        <translation>answered</translation>
    </message>
    <message>
        <source>例外 %1：%2</source>
        <translation>exception %1: %2</translation>
    </message>
    <message>
        <source>逾時，沒有回應</source>
        <translation>timed out, no answer</translation>
    </message>
    <message>
        <source>CRC 錯誤</source>
        <translation>CRC error</translation>
    </message>
    <message>
        <source>回應不符合要求</source>
        <translation>the answer does not match the request</translation>
    </message>
    <message>
        <source>通訊埠無法使用：%1</source>
        <translation>the port cannot be used: %1</translation>
    </message>
</context>
<context>
    <name>NetworkFailure</name>
    <message>
        <source>tcp://主機:埠</source>
        <translation>tcp://host:port</translation>
    </message>
    <message>
        <source>%1 不是網路通訊埠的位址</source>
        <translation>%1 is no network port address</translation>
    </message>
    <message>
        <source>請寫成 rfc2217://主機:埠 或 tcp://主機:埠（埠為 1 到 65535，IPv6 位址加方括號）。</source>
        <translation>Write it as rfc2217://host:port or tcp://host:port (a port of 1 to 65535, an IPv6 address in brackets).</translation>
    </message>
    <message>
        <source>找不到主機 %1（%2）</source>
        <translation>Host %1 not found (%2)</translation>
    </message>
    <message>
        <source>請檢查主機名稱，或改用 IP 位址。</source>
        <translation>Check the host name, or give an IP address.</translation>
    </message>
    <message>
        <source>%1 拒絕連線</source>
        <translation>%1 refused the connection</translation>
    </message>
    <message>
        <source>請確認伺服器（例如 ser2net）正在執行，並在這個埠接受連線。</source>
        <translation>Make sure the server (ser2net, say) is running and accepts connections on this port.</translation>
    </message>
    <message>
        <source>%1 在 %2 秒內沒有回應 RFC 2217 的選項協商</source>
        <translation>%1 did not answer RFC 2217&apos;s option negotiation within %2 s</translation>
    </message>
    <message>
        <source>若這是原始 TCP 埠（裝置伺服器的 TCP Server 模式），請改用 %1。</source>
        <translation>If this is a raw TCP port (a device server&apos;s TCP Server mode), use %1.</translation>
    </message>
    <message>
        <source>%1 在 %2 秒內沒有回應</source>
        <translation>%1 did not answer within %2 s</translation>
    </message>
    <message>
        <source>請檢查網路、位址與防火牆；等待的時間可在「工具」的「網路通訊埠…」中設定。</source>
        <translation>Check the network, the address and the firewall; how long to wait is set in “Tools”, “Network ports…”.</translation>
    </message>
    <message>
        <source>%1 違反了 telnet／RFC 2217 協定</source>
        <translation>%1 broke the telnet/RFC 2217 protocol</translation>
    </message>
    <message>
        <source>%1 違反了 telnet／RFC 2217 協定（%2）</source>
        <translation>%1 broke the telnet/RFC 2217 protocol (%2)</translation>
    </message>
    <message>
        <source>%1 不讀取送給它的資料（%2 個位元組等著送出）</source>
        <translation>%1 does not read what is sent to it (%2 bytes waiting to go out)</translation>
    </message>
    <message>
        <source>%1 不是 RFC 2217 伺服器（拒絕 COM-PORT-OPTION）</source>
        <translation>%1 is no RFC 2217 server (it refused COM-PORT-OPTION)</translation>
    </message>
    <message>
        <source>%1 在開啟時中斷了連線</source>
        <translation>%1 dropped the connection while opening</translation>
    </message>
    <message>
        <source>伺服器的這個埠可能正由另一個連線使用；請關閉那個連線，然後再試一次。</source>
        <translation>This port of the server may be in use by another connection; close that one and try again.</translation>
    </message>
    <message>
        <source>已取消連線到 %1</source>
        <translation>Connecting to %1 cancelled</translation>
    </message>
    <message>
        <source>無法連線到 %1：%2（錯誤碼 %3）</source>
        <translation>Cannot connect to %1: %2 (error %3)</translation>
    </message>
    <message>
        <source>伺服器關閉了連線</source>
        <translation>The server closed the connection</translation>
    </message>
    <message>
        <source>伺服器沒有回應，連線逾時</source>
        <translation>The server did not answer, connection timed out</translation>
    </message>
    <message>
        <source>伺服器重設了連線</source>
        <translation>The server reset the connection</translation>
    </message>
    <message>
        <source>連線中斷：%1（錯誤碼 %2）</source>
        <translation>Connection lost: %1 (error %2)</translation>
    </message>
    <message>
        <source>伺服器沒有確認：%1</source>
        <translation>Not confirmed by the server: %1</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>IAC 之後的位元組 %1 不是命令</source>
        <translation>byte %1 after IAC is no command</translation>
    </message>
    <message>
        <source>子協商沒有選項</source>
        <translation>a subnegotiation without an option</translation>
    </message>
    <message>
        <source>子協商過了 %1 個位元組還沒結束</source>
        <translation>a subnegotiation not ended after %1 bytes</translation>
    </message>
    <message>
        <source>子協商中有 IAC %1</source>
        <translation>IAC %1 inside a subnegotiation</translation>
    </message>
    <message>
        <source>子協商還沒結束就關閉了連線</source>
        <translation>the connection closed inside a subnegotiation</translation>
    </message>
    <message>
        <source>COM-PORT-OPTION 的回答 %1 的值長度不對</source>
        <translation>COM-PORT-OPTION answer %1 with a value of the wrong size</translation>
    </message>
    <message>
        <source>伺服器不讀取送給它的資料（%1 個位元組等著送出），連線已中止</source>
        <translation>The server does not read what is sent to it (%1 bytes waiting to go out), connection dropped</translation>
    </message>
    <message>
        <source>伺服器違反了 telnet／RFC 2217 協定（%1），連線已中止</source>
        <translation>The server broke the telnet/RFC 2217 protocol (%1), connection dropped</translation>
    </message>
</context>
<context>
    <name>OpenFailure</name>
    <message>
        <source>一般檔案</source>
        <translation>a regular file</translation>
    </message>
    <message>
        <source>具名管道</source>
        <translation>a named pipe</translation>
    </message>
    <message>
        <source>不是終端機的字元裝置</source>
        <translation>a character device that is no terminal</translation>
    </message>
    <message>
        <source>資料夾</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>區塊裝置</source>
        <translation>a block device</translation>
    </message>
    <message>
        <source>通訊端</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>不是終端機</source>
        <translation>not a terminal</translation>
    </message>
    <message>
        <source>硬體</source>
        <translation>Hardware</translation>
    </message>
    <message>
        <source>鮑率 %1</source>
        <translation>baud rate %1</translation>
    </message>
    <message>
        <source>資料位元 %1</source>
        <translation>data bits %1</translation>
    </message>
    <message>
        <source>同位 %1</source>
        <translation>parity %1</translation>
    </message>
    <message>
        <source>停止位元 %1</source>
        <translation>stop bits %1</translation>
    </message>
    <message>
        <source>流量控制 %1</source>
        <translation>flow control %1</translation>
    </message>
    <message>
        <source>（未指定裝置）</source>
        <translation>(no device named)</translation>
    </message>
    <message>
        <source>沒有權限開啟 %1</source>
        <translation>No permission to open %1</translation>
    </message>
    <message>
        <source>沒有權限開啟 %1（裝置屬於 %2 群組）</source>
        <translation>No permission to open %1 (the device belongs to the group %2)</translation>
    </message>
    <message>
        <source>請系統管理員開放 %1 的讀寫權限給使用者 %2。</source>
        <translation>Ask the system administrator to let the user %2 read and write %1.</translation>
    </message>
    <message>
        <source>（目前的使用者）</source>
        <translation>(the current user)</translation>
    </message>
    <message>
        <source>請在終端機執行 sudo usermod -aG %1 %2，然後登出再登入，讓新的群組生效。</source>
        <translation>Run sudo usermod -aG %1 %2 in a terminal, then log out and in again for the new group to count.</translation>
    </message>
    <message>
        <source>%1 正被其他程式使用</source>
        <translation>%1 is in use by another program</translation>
    </message>
    <message>
        <source>請關閉正在使用此連接埠的程式（例如終端機程式或本程式的另一個視窗），然後再試一次。</source>
        <translation>Close the program that uses this port (a terminal program, say, or another window of this one) and try again.</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>%1 正被其他程式使用：%2</source>
        <translation>%1 is in use by another program: %2</translation>
    </message>
    <message>
        <source>請關閉 %1，然後再試一次。</source>
        <translation>Close %1 and try again.</translation>
    </message>
    <message>
        <source>找不到裝置 %1，可能已拔除</source>
        <translation>Device %1 not found; it may have been unplugged</translation>
    </message>
    <message>
        <source>請檢查傳輸線與 USB 轉換器是否接好，然後按「重整」。</source>
        <translation>Check that the cable and the USB converter are plugged in, then press “Refresh”.</translation>
    </message>
    <message>
        <source>%1 不是序列埠：%2</source>
        <translation>%1 is not a serial port: %2</translation>
    </message>
    <message>
        <source>請選擇序列埠的裝置，例如 /dev/ttyUSB0。</source>
        <translation>Choose a serial port&apos;s device, such as /dev/ttyUSB0.</translation>
    </message>
    <message>
        <source>%1 不接受這些設定：%2</source>
        <translation>%1 does not take these settings: %2</translation>
    </message>
    <message>
        <source>請改用這個裝置支援的設定，然後再開啟。</source>
        <translation>Choose settings this device supports, then open it again.</translation>
    </message>
    <message>
        <source>無法開啟 %1：%2（錯誤碼 %3）</source>
        <translation>Cannot open %1: %2 (error %3)</translation>
    </message>
</context>
<context>
    <name>PageSettings</name>
    <message>
        <source>0=順時針旋轉 1=逆時針旋轉</source>
        <translation>0=clockwise 1=counterclockwise</translation>
    </message>
    <message>
        <source>正極限 0=OFF 1=HIGH 2=LOW</source>
        <translation>Positive limit 0=OFF 1=HIGH 2=LOW</translation>
    </message>
    <message>
        <source>負極限 0=OFF 1=HIGH 2=LOW</source>
        <translation>Negative limit 0=OFF 1=HIGH 2=LOW</translation>
    </message>
    <message>
        <source>電磁剎車 0=OFF 1=ON</source>
        <translation>Brake 0=OFF 1=ON</translation>
    </message>
    <message>
        <source>加速度</source>
        <translation>Acceleration</translation>
    </message>
    <message>
        <source>最高速度</source>
        <translation>Maximum speed</translation>
    </message>
    <message>
        <source>脈波解析度分子</source>
        <translation>Pulse res. numerator</translation>
    </message>
    <message>
        <source>脈波解析度分母</source>
        <translation>Pulse res. denominator</translation>
    </message>
    <message>
        <source>KP設定伺服比例控制增益</source>
        <translation>KP proportional gain</translation>
    </message>
    <message>
        <source>KD設定伺服積分控制增益</source>
        <translation>KD integral gain</translation>
    </message>
    <message>
        <source>KI設定伺服微分控制增益</source>
        <translation>KI derivative gain</translation>
    </message>
    <message>
        <source>通訊電子齒輪比分母</source>
        <translation>Comm e-gear denominator</translation>
    </message>
    <message>
        <source>通訊電子齒輪比分子</source>
        <translation>Comm e-gear numerator</translation>
    </message>
    <message>
        <source>IKP設定步進伺服比例控制增益</source>
        <translation>IKP stepper prop. gain</translation>
    </message>
    <message>
        <source>IKD設定步進伺服比例控制增益</source>
        <translation>IKD stepper prop. gain</translation>
    </message>
    <message>
        <source>IKI設定步進伺服比例控制增益</source>
        <translation>IKI stepper prop. gain</translation>
    </message>
    <message>
        <source>IMN步進連續電流</source>
        <translation>IMN cont. current</translation>
    </message>
    <message>
        <source>IMX步進最大電流</source>
        <translation>IMX max. current</translation>
    </message>
    <message>
        <source>0=不執行程式 1=開機自動執行程式</source>
        <translation>0=program not run 1=program runs at power-on</translation>
    </message>
    <message>
        <source>1=110V工作 2=220V工作(修改後需加按回到出廠值)</source>
        <translation>1=110V 2=220V (after a change, restore factory values)</translation>
    </message>
    <message>
        <source>0=相對座標 1=單轉絶對座標 2=多轉絶對座標(需加電池)(*)</source>
        <translation>0=relative 1=single-turn abs. 2=multi-turn abs. (battery)(*)</translation>
    </message>
    <message>
        <source>RS232/RS485的工作速度</source>
        <translation>RS232/RS485 working speed</translation>
    </message>
    <message>
        <source>RS232/RS485的JOG速度</source>
        <translation>RS232/RS485 JOG speed</translation>
    </message>
    <message>
        <source>編碼器最大誤差量,運轉時超過會ERR4</source>
        <translation>Largest encoder error, beyond it ERR4 in motion</translation>
    </message>
    <message>
        <source>容許最大W數輸出,超過則會ERR3</source>
        <translation>Largest output power in W, beyond it ERR3</translation>
    </message>
    <message>
        <source>設定電流極限1=0.01A</source>
        <translation>Current limit 1=0.01A</translation>
    </message>
    <message>
        <source>設定積分電流極限1=0.01A</source>
        <translation>Integral current limit 1=0.01A</translation>
    </message>
    <message>
        <source>通訊模式(0 RS232 ASC)(2 MOBUS 984 RTU)(3 MOBUSE ASC)</source>
        <translation>Comm mode (0 RS232 ASC)(2 MOBUS 984 RTU)(3 MOBUSE ASC)</translation>
    </message>
    <message>
        <source>MOBUSE 984 RTU站號設定 0~FF 16進制 (*)</source>
        <translation>MOBUSE 984 RTU station 0~FF hexadecimal (*)</translation>
    </message>
    <message>
        <source>KELD多軸連線(0:主機)(1:第二台)(2:第三台)</source>
        <translation>KELD multi-axis link (0:master)(1:second)(2:third)</translation>
    </message>
    <message>
        <source>KELD多軸連線0主機.共連線幾台(2:2台)(3:3台)以此類推最多16台(*)</source>
        <translation>KELD multi-axis, master 0: drives (2:2)(3:3) etc., up to 16 (*)</translation>
    </message>
    <message>
        <source>回點速度</source>
        <translation>Home return speed</translation>
    </message>
    <message>
        <source>回原點模式</source>
        <translation>Homing mode</translation>
    </message>
    <message>
        <source>0開機不自動校相位 1開機不自動校相位(*)</source>
        <translation>0=no phase alignment at start 1=no phase alignment at start(*)</translation>
    </message>
</context>
<context>
    <name>ParameterBackup</name>
    <message>
        <source>無法建立資料夾 %1</source>
        <translation>Cannot create the folder %1</translation>
    </message>
    <message>
        <source>驅動器的回應不是參數區塊：%1</source>
        <translation>The drive&apos;s answer is not a parameter block: %1</translation>
    </message>
    <message>
        <source>參數已備份到 %1</source>
        <translation>Parameters backed up to %1</translation>
    </message>
    <message>
        <source>驅動器沒有回應參數區塊，參數沒有備份</source>
        <translation>The drive sent no parameter block; the parameters were not backed up</translation>
    </message>
    <message>
        <source>參數無法備份：%1</source>
        <translation>The parameters cannot be backed up: %1</translation>
    </message>
</context>
<context>
    <name>ParameterFile</name>
    <message>
        <source>（參數下載不寫入此參數）</source>
        <translation> (the parameter download does not write this parameter)</translation>
    </message>
    <message numerus="yes">
        <source>%n 個參數已存入 %1</source>
        <translation>
            <numerusform>%n parameter saved to %1</numerusform>
            <numerusform>%n parameters saved to %1</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>ParameterList</name>
    <message>
        <source>不是文字檔（第 %1 行含有控制字元或 NUL 位元組）</source>
        <translation>Not a text file (line %1 holds control characters or NUL bytes)</translation>
    </message>
    <message>
        <source>第 %1 行不是 PN&lt;編號&gt;=&lt;值&gt;：%2</source>
        <translation>Line %1 is not PN&lt;number&gt;=&lt;value&gt;: %2</translation>
    </message>
    <message>
        <source>第 %1 行：PN%2 已在第 %3 行出現過</source>
        <translation>Line %1: PN%2 stood on line %3 already</translation>
    </message>
    <message>
        <source>參數區塊沒有結束（沒有 } 行）</source>
        <translation>The parameter block does not end (no } line)</translation>
    </message>
    <message>
        <source>沒有參數區塊（沒有 { 行）</source>
        <translation>No parameter block (no { line)</translation>
    </message>
    <message>
        <source>參數區塊是空的，沒有任何參數</source>
        <translation>The parameter block is empty, without a single parameter</translation>
    </message>
</context>
<context>
    <name>ParameterTools</name>
    <message>
        <source>儲存驅動器參數…</source>
        <translation>Save drive parameters…</translation>
    </message>
    <message>
        <source>與檔案比較…</source>
        <translation>Compare with file…</translation>
    </message>
    <message>
        <source>COM%1-參數.txt</source>
        <translation>COM%1-parameters.txt</translation>
    </message>
    <message>
        <source>

不備份就繼續嗎？</source>
        <translation>

Go on without a backup?</translation>
    </message>
    <message>
        <source>不備份，繼續</source>
        <translation>Go on without a backup</translation>
    </message>
    <message>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>參數沒有備份：%1</source>
        <translation>Parameters not backed up: %1</translation>
    </message>
    <message>
        <source>已停止：參數無法備份（%1）</source>
        <translation>Stopped: the parameters cannot be backed up (%1)</translation>
    </message>
</context>
<context>
    <name>PollLog</name>
    <message>
        <source>無法開啟 %1：%2</source>
        <translation>Cannot open %1: %2</translation>
    </message>
    <message>
        <source>%1 已有其他內容（它的第一行不是這個表的欄位）：請選新的檔案</source>
        <translation>%1 holds something else (its first line is not this table&apos;s columns): choose a new file</translation>
    </message>
    <message>
        <source>記錄檔沒有開啟</source>
        <translation>The log file is not open</translation>
    </message>
    <message>
        <source>無法寫入 %1：%2</source>
        <translation>Cannot write %1: %2</translation>
    </message>
    <message>
        <source>（最後一行只寫了一部分）</source>
        <translation> (the last line was written only in part)</translation>
    </message>
</context>
<context>
    <name>PollRow</name>
    <message>
        <source>01 線圈</source>
        <translation>01 coils</translation>
    </message>
    <message>
        <source>02 離散輸入</source>
        <translation>02 discrete inputs</translation>
    </message>
    <message>
        <source>03 保持暫存器</source>
        <translation>03 holding registers</translation>
    </message>
    <message>
        <source>04 輸入暫存器</source>
        <translation>04 input registers</translation>
    </message>
    <message>
        <source>裝置 ID 必須是 1 到 247（0 是匯流排上的每一台，不會回應）</source>
        <translation>The device ID must be 1 to 247 (0 is every device on the bus, and none answers)</translation>
    </message>
    <message>
        <source>功能必須是 01、02、03 或 04</source>
        <translation>The function must be 01, 02, 03 or 04</translation>
    </message>
    <message>
        <source>位址必須是 0 到 65535</source>
        <translation>The address must be 0 to 65535</translation>
    </message>
    <message>
        <source>功能 %1 的數量必須是 1 到 %2</source>
        <translation>The count for function %1 must be 1 to %2</translation>
    </message>
    <message>
        <source>位址 %1 起的 %2 個超過最後的位址 65535</source>
        <translation>%2 from address %1 run past the last address, 65535</translation>
    </message>
    <message>
        <source>32 位元格式只用於暫存器</source>
        <translation>32-bit formats are for registers only</translation>
    </message>
    <message>
        <source>32 位元格式的數量必須是偶數（每個值兩個暫存器）</source>
        <translation>The count of a 32-bit format must be even (two registers a value)</translation>
    </message>
    <message>
        <source>裝置 ID 必須是 1 到 247（寫到 0 的，匯流排上的每一台都會執行，沒有一台確認）</source>
        <translation>The device ID must be 1 to 247 (what is written to 0 every device on the bus carries out, and none confirms)</translation>
    </message>
    <message>
        <source>沒有要寫入的值</source>
        <translation>No value to write</translation>
    </message>
    <message>
        <source>一次最多寫入 %1 個%2，這是 %3 個</source>
        <translation>At most %1 %2 in one write, this is %3</translation>
    </message>
    <message>
        <source>線圈</source>
        <translation>coils</translation>
    </message>
    <message>
        <source>暫存器</source>
        <translation>registers</translation>
    </message>
    <message>
        <source>只有線圈（01）與保持暫存器（03）可以寫入</source>
        <translation>Only coils (01) and holding registers (03) can be written</translation>
    </message>
    <message>
        <source>這一列沒有第 %1 個值</source>
        <translation>This row has no value %1</translation>
    </message>
</context>
<context>
    <name>PollSetup</name>
    <message>
        <source>不是整數</source>
        <translation>is not a whole number</translation>
    </message>
    <message>
        <source>不是 true 或 false</source>
        <translation>is not true or false</translation>
    </message>
    <message>
        <source>不是文字</source>
        <translation>is not text</translation>
    </message>
    <message>
        <source>%1的 %2 %3</source>
        <translation>%1: %2 %3</translation>
    </message>
    <message>
        <source>連線</source>
        <translation>connection</translation>
    </message>
    <message>
        <source>不是 rtu 或 tcp</source>
        <translation>is not rtu or tcp</translation>
    </message>
    <message>
        <source>不是 N、E 或 O</source>
        <translation>is not N, E or O</translation>
    </message>
    <message>
        <source>不是 JSON 文字（第 %1 個字元：%2）</source>
        <translation>not JSON text (character %1: %2)</translation>
    </message>
    <message>
        <source>不是一個 JSON 物件</source>
        <translation>not one JSON object</translation>
    </message>
    <message>
        <source>connection 不是物件</source>
        <translation>connection is not an object</translation>
    </message>
    <message>
        <source>設定</source>
        <translation>setup</translation>
    </message>
    <message>
        <source>不是 0 到 3600000</source>
        <translation>is not 0 to 3600000</translation>
    </message>
    <message>
        <source>rows 不是陣列</source>
        <translation>rows is not an array</translation>
    </message>
    <message>
        <source>最多 %1 列，這裡有 %2 列</source>
        <translation>%1 rows at most, this one has %2</translation>
    </message>
    <message>
        <source>第 %1 列</source>
        <translation>row %1</translation>
    </message>
    <message>
        <source>不是格式之一（%1）</source>
        <translation>is not one of the formats (%1)</translation>
    </message>
    <message>
        <source>%1不是物件</source>
        <translation>%1 is not an object</translation>
    </message>
</context>
<context>
    <name>PortListing</name>
    <message>
        <source>埠</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>裝置</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>序號</source>
        <translation>Serial</translation>
    </message>
    <message>
        <source>可開啟</source>
        <translation>Opens</translation>
    </message>
    <message>
        <source>網路</source>
        <translation>network</translation>
    </message>
    <message>
        <source>是</source>
        <translation>yes</translation>
    </message>
    <message>
        <source>否（沒有權限）</source>
        <translation>no (no permission)</translation>
    </message>
</context>
<context>
    <name>PortPanel</name>
    <message>
        <source>關閉</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>開啟</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>未連線</source>
        <translation>Not connected</translation>
    </message>
    <message>
        <source>未找到通訊埠</source>
        <translation>No port found</translation>
    </message>
    <message>
        <source>沒有選擇通訊埠</source>
        <translation>No port chosen</translation>
    </message>
    <message>
        <source>請接上轉換器，然後按「重整」。</source>
        <translation>Plug in the converter, then press “Refresh”.</translation>
    </message>
    <message>
        <source>COM%1 正由 Modbos測試 使用中</source>
        <translation>COM%1 is in use by the Modbus test</translation>
    </message>
    <message>
        <source>請先在 Modbos測試 頁按「停止測試」。</source>
        <translation>Press “Stop test” on the Modbus test page first.</translation>
    </message>
    <message>
        <source>COM%1 已開啟</source>
        <translation>COM%1 open</translation>
    </message>
    <message>
        <source>（%1）</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>開啟失敗</source>
        <translation>Open failed</translation>
    </message>
    <message>
        <source>COM%1 已斷線</source>
        <translation>COM%1 disconnected</translation>
    </message>
    <message>
        <source>COM%1 已重新連線</source>
        <translation>COM%1 reconnected</translation>
    </message>
    <message>
        <source>COM%1：正在連線到 %2…</source>
        <translation>COM%1: connecting to %2…</translation>
    </message>
</context>
<context>
    <name>PortTarget</name>
    <message>
        <source>%1 不在通訊埠清單中（KORVANT_PORTS，或找到的裝置：korvant-cli ports）</source>
        <translation>%1 is not in the port list (KORVANT_PORTS, or the devices found: korvant-cli ports)</translation>
    </message>
    <message>
        <source>--port %1：%2 不是網路通訊埠的位址</source>
        <translation>--port %1: %2 is no network port address</translation>
    </message>
    <message>
        <source>--port %1 不是網路通訊埠的位址（rfc2217://主機:埠 或 tcp://主機:埠）</source>
        <translation>--port %1 is no network port address (rfc2217://host:port or tcp://host:port)</translation>
    </message>
    <message>
        <source>--port %1 不是 COM 名稱，也不是裝置路徑</source>
        <translation>--port %1 is neither a COM name nor a device path</translation>
    </message>
</context>
<context>
    <name>ProgramFile</name>
    <message>
        <source>不是文字檔：第 %1 行有控制字元或 NUL 位元組</source>
        <translation>Not a text file: line %1 holds control characters or NUL bytes</translation>
    </message>
    <message>
        <source>程式檔是空的，沒有任何一行程式</source>
        <translation>The program file is empty, without a single line of program</translation>
    </message>
</context>
<context>
    <name>ProgramSettings</name>
    <message>
        <source>不是一般檔案</source>
        <translation>not a regular file</translation>
    </message>
    <message>
        <source>沒有讀取權限</source>
        <translation>no permission to read it</translation>
    </message>
    <message>
        <source>不是設定檔的格式</source>
        <translation>not in the settings file&apos;s format</translation>
    </message>
    <message>
        <source>設定檔 %1 無法讀取（%2）：已移到 %3，從預設值開始</source>
        <translation>The settings file %1 cannot be read (%2): moved to %3, starting from the defaults</translation>
    </message>
    <message>
        <source>設定檔 %1 無法讀取（%2），也無法移開：從預設值開始，這次不寫入設定</source>
        <translation>The settings file %1 cannot be read (%2) nor moved aside: starting from the defaults, and writing no settings this time</translation>
    </message>
    <message>
        <source>設定檔 %1 的 %2 無法讀取（%3）：整個檔案已複製到 %4，這一項從預設值開始</source>
        <translation>%2 of the settings file %1 cannot be read (%3): the whole file was copied to %4, and this setting starts from its default</translation>
    </message>
    <message>
        <source>設定檔 %1 的 %2 無法讀取（%3），也無法複製一份：這一項從預設值開始</source>
        <translation>%2 of the settings file %1 cannot be read (%3) nor the file copied: this setting starts from its default</translation>
    </message>
    <message>
        <source>大於 1 MB，遠比這個程式寫的大</source>
        <translation>larger than 1 MB, far more than this program writes</translation>
    </message>
    <message>
        <source>沒有寫入</source>
        <translation>not written</translation>
    </message>
    <message>
        <source>設定無法寫入 %1：%2</source>
        <translation>The settings could not be written to %1: %2</translation>
    </message>
</context>
<context>
    <name>ProgressPrinter</name>
    <message>
        <source>%1：等待驅動器</source>
        <translation>%1: waiting for the drive</translation>
    </message>
    <message>
        <source>%1：傳送中 %2/%3</source>
        <translation>%1: sending %2/%3</translation>
    </message>
    <message>
        <source>%1：已送出，等待驅動器確認</source>
        <translation>%1: sent, waiting for the drive to confirm</translation>
    </message>
    <message>
        <source>%1：傳送中 %2 %3/%4</source>
        <translation>%1: sending %2 %3/%4</translation>
    </message>
    <message>
        <source>結束：%1</source>
        <translation>Ended: %1</translation>
    </message>
</context>
<context>
    <name>RowCounters</name>
    <message>
        <source>，</source>
        <translation>, </translation>
    </message>
</context>
<context>
    <name>SessionLog</name>
    <message>
        <source>磁碟寫入太慢，記錄跟不上</source>
        <translation>the disk writes too slowly for the log to keep up</translation>
    </message>
    <message>
        <source>%1 個位元組沒有記錄（%2 到 %3：%4）</source>
        <translation>bytes not logged: %1 (%2 to %3: %4)</translation>
    </message>
</context>
<context>
    <name>SessionLogControl</name>
    <message>
        <source>無法記錄到 %1
%2</source>
        <translation>Cannot log to %1
%2</translation>
    </message>
    <message>
        <source>記錄中：%1</source>
        <translation>Logging: %1</translation>
    </message>
    <message>
        <source>記錄已停止：%1</source>
        <translation>Log stopped: %1</translation>
    </message>
    <message>
        <source>記錄檔已被刪除，記錄已停止：%1</source>
        <translation>The log file was deleted, log stopped: %1</translation>
    </message>
    <message>
        <source>記錄寫入失敗：%1（%2）</source>
        <translation>Log write failed: %1 (%2)</translation>
    </message>
    <message>
        <source>記錄恢復寫入，%1 個位元組沒有記錄（%2）</source>
        <translation>Log writes again, bytes not logged: %1 (%2)</translation>
    </message>
    <message>
        <source>開始記錄…</source>
        <translation>Start session log…</translation>
    </message>
    <message>
        <source>開始記錄收到的位元組…</source>
        <translation>Log received bytes…</translation>
    </message>
    <message>
        <source>停止記錄</source>
        <translation>Stop log</translation>
    </message>
</context>
<context>
    <name>StatusHistory</name>
    <message>
        <source>最近的狀態</source>
        <translation>Status history</translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>關於 KORVANT設定器(&amp;A)...</source>
        <translation>&amp;About KORVANT Configurator...</translation>
    </message>
</context>
<context>
    <name>TerminalPanel</name>
    <message>
        <source>已接收 : %1</source>
        <translation>Received : %1</translation>
    </message>
    <message>
        <source>已發送 : %1</source>
        <translation>Sent : %1</translation>
    </message>
    <message>
        <source>接收區最多保留多少 MB 收到的位元組（1 到 %1）：</source>
        <translation>How many MB of received bytes the receive view keeps at most (1 to %1):</translation>
    </message>
</context>
<context>
    <name>Transfers</name>
    <message>
        <source>%1
%2
驅動器沒有收到任何資料。</source>
        <translation>%1
%2
Nothing was sent to the drive.</translation>
    </message>
</context>
<context>
    <name>UnsentText</name>
    <message>
        <source>%1 個位元組沒有送出：「%2%3」</source>
        <translation>Bytes not sent: %1: “%2%3”</translation>
    </message>
    <message>
        <source>最後送到裝置的 %1 個位元組沒有離開裝置</source>
        <translation>The last bytes given to the device did not leave it: %1</translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
</context>
<context>
    <name>ValueFormat</name>
    <message>
        <source>無號 16 位元</source>
        <translation>uint16</translation>
    </message>
    <message>
        <source>有號 16 位元</source>
        <translation>int16</translation>
    </message>
    <message>
        <source>十六進位</source>
        <translation>hex</translation>
    </message>
    <message>
        <source>二進位</source>
        <translation>binary</translation>
    </message>
    <message>
        <source>32 位元整數 ABCD</source>
        <translation>int32 ABCD</translation>
    </message>
    <message>
        <source>32 位元整數 CDAB</source>
        <translation>int32 CDAB</translation>
    </message>
    <message>
        <source>32 位元整數 BADC</source>
        <translation>int32 BADC</translation>
    </message>
    <message>
        <source>32 位元整數 DCBA</source>
        <translation>int32 DCBA</translation>
    </message>
    <message>
        <source>浮點數 ABCD</source>
        <translation>float ABCD</translation>
    </message>
    <message>
        <source>浮點數 CDAB</source>
        <translation>float CDAB</translation>
    </message>
    <message>
        <source>浮點數 BADC</source>
        <translation>float BADC</translation>
    </message>
    <message>
        <source>浮點數 DCBA</source>
        <translation>float DCBA</translation>
    </message>
    <message>
        <source>「%1」%2</source>
        <translation>“%1” %2</translation>
    </message>
    <message>
        <source>不是 0 到 65535 的整數</source>
        <translation>is not a whole number from 0 to 65535</translation>
    </message>
    <message>
        <source>不是 -32768 到 32767 的整數</source>
        <translation>is not a whole number from -32768 to 32767</translation>
    </message>
    <message>
        <source>不是 1 到 4 位的十六進位數（0x0000 到 0xFFFF）</source>
        <translation>is not a hexadecimal number of 1 to 4 digits (0x0000 to 0xFFFF)</translation>
    </message>
    <message>
        <source>不是 1 到 16 位的二進位數</source>
        <translation>is not a binary number of 1 to 16 digits</translation>
    </message>
    <message>
        <source>不是 -2147483648 到 2147483647 的整數</source>
        <translation>is not a whole number from -2147483648 to 2147483647</translation>
    </message>
    <message>
        <source>不是 32 位元浮點數能存的數</source>
        <translation>is not a number a 32-bit float can hold</translation>
    </message>
    <message>
        <source>「%1」不是 0 或 1</source>
        <translation>“%1” is not 0 or 1</translation>
    </message>
</context>
<context>
    <name>WholeFile</name>
    <message>
        <source>是資料夾，不是檔案</source>
        <translation>is a folder, not a file</translation>
    </message>
</context>
<context>
    <name>WritablePath</name>
    <message>
        <source>資料夾</source>
        <translation>a folder</translation>
    </message>
    <message>
        <source>裝置</source>
        <translation>a device</translation>
    </message>
    <message>
        <source>具名管道</source>
        <translation>a named pipe</translation>
    </message>
    <message>
        <source>通訊端</source>
        <translation>a socket</translation>
    </message>
    <message>
        <source>是%1，不是一般檔案</source>
        <translation>is %1, not a regular file</translation>
    </message>
    <message>
        <source>是指向 %1 的連結，那裡沒有檔案</source>
        <translation>is a link to %1, where there is no file</translation>
    </message>
    <message>
        <source>是指向 %1 的連結，那是%2，不是一般檔案</source>
        <translation>is a link to %1, which is %2, not a regular file</translation>
    </message>
</context>
<context>
    <name>WriteRate</name>
    <message>
        <source>每秒次數 : %1</source>
        <translation>Writes per second : %1</translation>
    </message>
    <message>
        <source>第 %1 秒：%2 次</source>
        <translation>Second %1: %2 writes</translation>
    </message>
    <message>
        <source>平均每秒 %1 次</source>
        <translation>%1 writes per second on average</translation>
    </message>
</context>
</TS>
