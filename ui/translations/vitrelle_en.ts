<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ja">
<context>
    <name>CAboutDlg</name>
    <message>
        <source>ヴィトレル</source>
        <translation>Vitrelle</translation>
    </message>
    <message>
        <source>ホームページ</source>
        <translation>&amp;Home Page</translation>
    </message>
    <message>
        <source>バージョン情報</source>
        <translation>About Vitrelle</translation>
    </message>
    <message>
        <source>Version %1 %2bit版</source>
        <translation>Version %1 %2-bit</translation>
    </message>
</context>
<context>
    <name>CColorDialog</name>
    <message>
        <source>不透明度</source>
        <translation>&amp;Opacity</translation>
    </message>
    <message>
        <source>16進</source>
        <translation>He&amp;x</translation>
    </message>
    <message>
        <source>入れ替え</source>
        <translation>S&amp;wap</translation>
    </message>
    <message>
        <source>ファイル名</source>
        <translation>&amp;File name</translation>
    </message>
    <message>
        <source>ロード</source>
        <translation>&amp;Load</translation>
    </message>
    <message>
        <source>タイル</source>
        <translation>&amp;Tile</translation>
    </message>
    <message>
        <source>行にリサイズ</source>
        <translation>Fit li&amp;ne</translation>
    </message>
    <message>
        <source>全体にリサイズ</source>
        <translation>Fit &amp;all</translation>
    </message>
    <message>
        <source>色の設定</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>単色</source>
        <translation>Solid colour</translation>
    </message>
    <message>
        <source>2色グラデーション</source>
        <translation>Two-colour gradient</translation>
    </message>
    <message>
        <source>テクスチャ</source>
        <translation>Texture</translation>
    </message>
    <message>
        <source>画像ファイル(%1)</source>
        <translation>Image files (%1)</translation>
    </message>
    <message>
        <source>すべてのファイル(*.*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>画像ファイルをロードできません。</source>
        <translation>Cannot load the image file.</translation>
    </message>
    <message>
        <source>アルファ</source>
        <translation>Alpha</translation>
    </message>
    <message>
        <source>赤</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>緑</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>青</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>色相</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>彩度</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>明度</source>
        <translation>Lightness</translation>
    </message>
    <message>
        <source>塗りの種類</source>
        <translation>Fill type</translation>
    </message>
    <message>
        <source>グラデーションの色</source>
        <translation>Gradient colour</translation>
    </message>
    <message>
        <source>ファイルを選ぶ</source>
        <translation>Choose a file</translation>
    </message>
    <message>
        <source>明度 %1</source>
        <translation>Lightness %1</translation>
    </message>
    <message>
        <source>色相 %1、彩度 %2</source>
        <translation>Hue %1, saturation %2</translation>
    </message>
    <message>
        <source>詳細...</source>
        <translation>Details...</translation>
    </message>
    <message>
        <source>色%1</source>
        <translation>Colour %1</translation>
    </message>
</context>
<context>
    <name>CFrameDialogColours</name>
    <message>
        <source>文字の色</source>
        <translation>Text colour</translation>
    </message>
    <message>
        <source>輪郭の色</source>
        <translation>Outline colour</translation>
    </message>
    <message>
        <source>輪郭2の色</source>
        <translation>Outline 2 colour</translation>
    </message>
    <message>
        <source>影の色</source>
        <translation>Shadow colour</translation>
    </message>
    <message>
        <source>影2の色</source>
        <translation>Shadow 2 colour</translation>
    </message>
    <message>
        <source>キャンバスの色</source>
        <translation>Canvas colour</translation>
    </message>
    <message>
        <source>光彩の色</source>
        <translation>Glow colour</translation>
    </message>
</context>
<context>
    <name>CGradientStopsEditor</name>
    <message>
        <source>グラデーションの詳細</source>
        <translation>Gradient details</translation>
    </message>
    <message>
        <source>角度(時計回り)</source>
        <translation>Angle (clockwise)</translation>
    </message>
    <message>
        <source>行ごと</source>
        <translation>Each line</translation>
    </message>
    <message>
        <source>全体</source>
        <translation>Whole block</translation>
    </message>
    <message>
        <source>範囲</source>
        <translation>Span</translation>
    </message>
    <message>
        <source>分岐点</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>位置</source>
        <translation>Position</translation>
    </message>
    <message>
        <source>分岐点を追加</source>
        <translation>Add stop</translation>
    </message>
    <message>
        <source>分岐点を削除</source>
        <translation>Remove stop</translation>
    </message>
    <message>
        <source>色%1</source>
        <translation>Colour %1</translation>
    </message>
</context>
<context>
    <name>CMainFrame</name>
    <message>
        <source>ファイル(&amp;F)</source>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>名前を付けて保存(&amp;A)...	Ctrl+S</source>
        <translation>Save &amp;As...	Ctrl+S</translation>
    </message>
    <message>
        <source>作業中のファイルを新しい名前で保存</source>
        <translation>Save the image under a new name</translation>
    </message>
    <message>
        <source>アプリケーションの終了(&amp;X)</source>
        <translation>&amp;Quit</translation>
    </message>
    <message>
        <source>アプリケーションを終了し、ファイルの保存を指示</source>
        <translation>Quit the program, offering to save the image first</translation>
    </message>
    <message>
        <source>編集(&amp;E)</source>
        <translation>&amp;Edit</translation>
    </message>
    <message>
        <source>画像をコピー(&amp;C)</source>
        <translation>&amp;Copy Image</translation>
    </message>
    <message>
        <source>画像をコピーしてクリップボードに保存</source>
        <translation>Copy the image to the clipboard</translation>
    </message>
    <message>
        <source>ツール(&amp;T)</source>
        <translation>&amp;Tools</translation>
    </message>
    <message>
        <source>設定のインポート(&amp;I)</source>
        <translation>&amp;Import Profiles</translation>
    </message>
    <message>
        <source>設定をファイルからインポート</source>
        <translation>Import profiles from a file</translation>
    </message>
    <message>
        <source>設定のエクスポート(&amp;E)</source>
        <translation>&amp;Export Profiles</translation>
    </message>
    <message>
        <source>設定をファイルにエクスポート</source>
        <translation>Export profiles to a file</translation>
    </message>
    <message>
        <source>終了時設定を削除(&amp;X)</source>
        <translation>&amp;Remove Settings on Exit</translation>
    </message>
    <message>
        <source>終了時に設定をレジストリから削除</source>
        <translation>Remove the stored settings when the program exits</translation>
    </message>
    <message>
        <source>ヘルプ(&amp;H)</source>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>ホームページ(&amp;H)</source>
        <translation>&amp;Home Page</translation>
    </message>
    <message>
        <source>ヴィトレルのホームページを表示</source>
        <translation>Open Vitrelle&apos;s home page</translation>
    </message>
    <message>
        <source>バージョン情報(&amp;A)...</source>
        <translation>&amp;About Vitrelle...</translation>
    </message>
    <message>
        <source>プログラム情報、バージョン、著作権を表示</source>
        <translation>Show the program information, version and copyright</translation>
    </message>
    <message>
        <source>レディ</source>
        <translation>Ready</translation>
    </message>
</context>
<context>
    <name>CMoreSettingsDialog</name>
    <message>
        <source>文字間隔</source>
        <translation>Letter spacing</translation>
    </message>
    <message>
        <source>閉じる</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>詳細設定</source>
        <translation>More Settings</translation>
    </message>
    <message>
        <source>単語単位</source>
        <translation>At words</translation>
    </message>
    <message>
        <source>文字単位</source>
        <translation>At any character</translation>
    </message>
    <message>
        <source>折り返し幅</source>
        <translation>Wrap width</translation>
    </message>
    <message>
        <source>px (0: しない)</source>
        <translation>px (0: off)</translation>
    </message>
    <message>
        <source>折り返し位置</source>
        <translation>Break lines</translation>
    </message>
    <message>
        <source>左上</source>
        <translation>Top left</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>右上</source>
        <translation>Top right</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>中央</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>左下</source>
        <translation>Bottom left</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>右下</source>
        <translation>Bottom right</translation>
    </message>
    <message>
        <source>しない</source>
        <translation>Never shrink</translation>
    </message>
    <message>
        <source>縮小して収める</source>
        <translation>Shrink to fit</translation>
    </message>
    <message>
        <source>キャンバス (0: 自動)</source>
        <translation>Canvas (0: auto)</translation>
    </message>
    <message>
        <source>配置</source>
        <translation>Place</translation>
    </message>
    <message>
        <source>収まらないとき</source>
        <translation>If too large</translation>
    </message>
    <message>
        <source>影のぼかし</source>
        <translation>Shadow blur</translation>
    </message>
    <message>
        <source>影2のぼかし</source>
        <translation>Shadow 2 blur</translation>
    </message>
    <message>
        <source>光彩の色</source>
        <translation>Glow colour</translation>
    </message>
    <message>
        <source>光彩の半径</source>
        <translation>Glow radius</translation>
    </message>
    <message>
        <source>角</source>
        <translation>Square</translation>
    </message>
    <message>
        <source>丸</source>
        <translation>Round</translation>
    </message>
    <message>
        <source>輪郭線の角</source>
        <translation>Outline corners</translation>
    </message>
    <message>
        <source>輪郭線2の角</source>
        <translation>Outline 2 corners</translation>
    </message>
    <message>
        <source>縦中横 (桁)</source>
        <translation>Upright digits</translation>
    </message>
    <message>
        <source>推奨 2 (0: しない)</source>
        <translation>try 2 (0: off)</translation>
    </message>
    <message>
        <source>マークアップ</source>
        <translation>Markup</translation>
    </message>
    <message>
        <source>キャンバスの高さ</source>
        <translation>Canvas height</translation>
    </message>
</context>
<context>
    <name>CProfileCheckListDialog</name>
    <message>
        <source>エクスポートする設定名にチェックをつけてください。</source>
        <translation>Tick the profiles to export.</translation>
    </message>
    <message>
        <source>出力ファイルを指定</source>
        <translation>Choose Output File</translation>
    </message>
    <message>
        <source>設定のエクスポート</source>
        <translation>Export Profiles</translation>
    </message>
    <message>
        <source>エクスポートする設定がありません。</source>
        <translation>No profile is ticked for export.</translation>
    </message>
    <message>
        <source>ファイルを作れません。</source>
        <translation>Cannot create the file.</translation>
    </message>
    <message>
        <source>%1 設定を読み取れません。</source>
        <translation>Cannot read the profile %1.</translation>
    </message>
    <message>
        <source>インポートする設定名にチェックをつけてください。

*がついている設定名はインポートすると既存の設定が上書きされます。</source>
        <translation>Tick the profiles to import.

A profile marked * replaces the existing profile of that name.</translation>
    </message>
    <message>
        <source>インポート</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>設定のインポート</source>
        <translation>Import Profiles</translation>
    </message>
    <message>
        <source>ファイルを開けません。</source>
        <translation>Cannot open the file.</translation>
    </message>
    <message>
        <source>ファイルを読み取れません。</source>
        <translation>Cannot read the file.</translation>
    </message>
    <message>
        <source>取り込む設定名がありません。</source>
        <translation>No profile is ticked for import.</translation>
    </message>
    <message>
        <source>インポートに失敗しました。</source>
        <translation>The import failed.</translation>
    </message>
    <message>
        <source>すべてチェック</source>
        <translation>&amp;Tick All</translation>
    </message>
    <message>
        <source>すべて外す</source>
        <translation>&amp;Untick All</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>設定エクスポートファイル(*.vitrprof)</source>
        <translation>Vitrelle profiles (*.vitrprof)</translation>
    </message>
    <message>
        <source>すべてのファイル(*.*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>ヴィトレル設定.vitrprof</source>
        <translation>Vitrelle profiles.vitrprof</translation>
    </message>
    <message>
        <source>設定名の一覧</source>
        <translation>Profiles</translation>
    </message>
</context>
<context>
    <name>CUnregisterDialog</name>
    <message>
        <source>終了時レジストリから設定を削除</source>
        <translation>&amp;Remove settings on exit</translation>
    </message>
    <message>
        <source>アンインストール時にチェックしてください。</source>
        <translation>Tick this before uninstalling.</translation>
    </message>
    <message>
        <source>キャンセル</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>CVitrelleApp</name>
    <message>
        <source>ファイルが見つかりません。
%1</source>
        <translation>File not found.
%1</translation>
    </message>
    <message>
        <source>設定を保存するファイルを開けませんでした。このまま使えますが、設定は保存されません。</source>
        <translation>The settings file could not be opened. You can go on working, but no settings will be saved.</translation>
    </message>
    <message>
        <source>設定ファイルが壊れていたため、新しい設定ファイルで始めます。壊れたファイルは次の名前で残してあります。
%1</source>
        <translation>The settings file was damaged, so a new one has been started. The damaged file was kept as:
%1</translation>
    </message>
    <message>
        <source>フォルダーは開けません。設定エクスポートファイル(*.vitrprof)を指定してください。
%1</source>
        <translation>A folder cannot be opened. Choose a profile export file (*.vitrprof).
%1</translation>
    </message>
    <message>
        <source>設定エクスポートファイル(*.vitrprof)として読み取れません。
%1</source>
        <translation>This is not a readable profile export file (*.vitrprof).
%1</translation>
    </message>
    <message>
        <source>ファイルを開けません。
%1</source>
        <translation>The file cannot be opened.
%1</translation>
    </message>
    <message>
        <source>この場所のファイルは開けません。コンピューター上のファイルを指定してください。
%1</source>
        <translation>Files at this address cannot be opened. Choose a file on this computer.
%1</translation>
    </message>
</context>
<context>
    <name>CVitrelleDoc</name>
    <message>
        <source>無題</source>
        <translation>Untitled</translation>
    </message>
</context>
<context>
    <name>CVitrelleFrameDialog</name>
    <message>
        <source>(透過○)</source>
        <translation>(alpha on)</translation>
    </message>
    <message>
        <source>(透過×)</source>
        <translation>(alpha off)</translation>
    </message>
    <message>
        <source>上揃え</source>
        <translation>Align top</translation>
    </message>
    <message>
        <source>中央揃え</source>
        <translation>Align centre</translation>
    </message>
    <message>
        <source>下揃え</source>
        <translation>Align bottom</translation>
    </message>
    <message>
        <source>左揃え</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>右揃え</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>文字の色</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>影の色</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>影2の色</source>
        <translation>Shadow 2</translation>
    </message>
    <message>
        <source>pngファイル(*.png)</source>
        <translation>PNG images (*.png)</translation>
    </message>
    <message>
        <source>すべてのファイル(*.*)</source>
        <translation>All files (*)</translation>
    </message>
    <message>
        <source>セーブする画像がありません。</source>
        <translation>There is no image to save.</translation>
    </message>
    <message>
        <source>保存できませんでした。</source>
        <translation>The image could not be saved.</translation>
    </message>
    <message>
        <source>ファイルに保存しますか？</source>
        <translation>Save the image to a file?</translation>
    </message>
    <message>
        <source>(前回終了時の値)</source>
        <translation>(Values at last exit)</translation>
    </message>
    <message>
        <source>ロードできませんでした。</source>
        <translation>The profile could not be loaded.</translation>
    </message>
    <message>
        <source>設定名欄に入力してください。</source>
        <translation>Type a profile name first.</translation>
    </message>
    <message>
        <source>(で始まる名前は使えません。</source>
        <translation>A name cannot start with &quot;(&quot;.</translation>
    </message>
    <message>
        <source>%1を上書きしますか？</source>
        <translation>Overwrite %1?</translation>
    </message>
    <message>
        <source>セーブに失敗しました。</source>
        <translation>The profile could not be saved.</translation>
    </message>
    <message>
        <source>%1を削除しますか？</source>
        <translation>Delete %1?</translation>
    </message>
    <message>
        <source>等倍</source>
        <translation>100%</translation>
    </message>
    <message>
        <source>明</source>
        <translation>Light</translation>
    </message>
    <message>
        <source>中</source>
        <translation>Mid</translation>
    </message>
    <message>
        <source>暗</source>
        <translation>Dark</translation>
    </message>
    <message>
        <source>赤</source>
        <translation>Red</translation>
    </message>
    <message>
        <source>緑</source>
        <translation>Green</translation>
    </message>
    <message>
        <source>青</source>
        <translation>Blue</translation>
    </message>
    <message>
        <source>横書き</source>
        <translation>Horiz.</translation>
    </message>
    <message>
        <source>縦書き</source>
        <translation>Vert.</translation>
    </message>
    <message>
        <source>画像を保存</source>
        <translation>Save &amp;Image</translation>
    </message>
    <message>
        <source>テキスト</source>
        <translation>Te&amp;xt</translation>
    </message>
    <message>
        <source>設定名</source>
        <translation>&amp;Profile</translation>
    </message>
    <message>
        <source>読込</source>
        <translation>&amp;Load</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>&amp;Save</translation>
    </message>
    <message>
        <source>拡大表示</source>
        <translation>Zoo&amp;m</translation>
    </message>
    <message>
        <source>背景色</source>
        <translation>&amp;Backdrop</translation>
    </message>
    <message>
        <source>フォント</source>
        <translation>F&amp;ont</translation>
    </message>
    <message>
        <source>サイズ</source>
        <translation>Si&amp;ze</translation>
    </message>
    <message>
        <source>(透過可)</source>
        <translation>(alpha OK)</translation>
    </message>
    <message>
        <source>輪郭線の色</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>(透過不可)</source>
        <translation>(no alpha)</translation>
    </message>
    <message>
        <source>輪郭線の太さ</source>
        <translation>Width</translation>
    </message>
    <message>
        <source>影の位置X Y</source>
        <translation>Offset X Y</translation>
    </message>
    <message>
        <source>方向</source>
        <translation>&amp;Direction</translation>
    </message>
    <message>
        <source>横/縦</source>
        <translation>&amp;Aspect</translation>
    </message>
    <message>
        <source>行間隔%</source>
        <translation>Spacin&amp;g</translation>
    </message>
    <message>
        <source>回転(度)</source>
        <translation>&amp;Rotation</translation>
    </message>
    <message>
        <source>余白</source>
        <translation>Pad</translation>
    </message>
    <message>
        <source>左</source>
        <translation>Left</translation>
    </message>
    <message>
        <source>上</source>
        <translation>Top</translation>
    </message>
    <message>
        <source>右</source>
        <translation>Right</translation>
    </message>
    <message>
        <source>下</source>
        <translation>Bottom</translation>
    </message>
    <message>
        <source>キャンバス色</source>
        <translation>&amp;Canvas</translation>
    </message>
    <message>
        <source>スタイル</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>画質</source>
        <translation>&amp;Quality</translation>
    </message>
    <message>
        <source>影2の位置X Y</source>
        <translation>Offset X Y</translation>
    </message>
    <message>
        <source>輪郭線2の色</source>
        <translation>Outline 2</translation>
    </message>
    <message>
        <source>輪郭線2の太さ</source>
        <translation>Width 2</translation>
    </message>
    <message>
        <source>プレーン</source>
        <translation>Plain</translation>
    </message>
    <message>
        <source>輪郭つき</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>輪郭2つき</source>
        <translation>Two outlines</translation>
    </message>
    <message>
        <source>影つき</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>影2つき</source>
        <translation>Two shadows</translation>
    </message>
    <message>
        <source>設定を削除</source>
        <translation>Delete profile</translation>
    </message>
    <message>
        <source>太字</source>
        <translation>Bold</translation>
    </message>
    <message>
        <source>斜体</source>
        <translation>Italic</translation>
    </message>
    <message>
        <source>下線</source>
        <translation>Underline</translation>
    </message>
    <message>
        <source>取り消し線</source>
        <translation>Strikeout</translation>
    </message>
    <message>
        <source>影の位置X</source>
        <translation>Shadow offset X</translation>
    </message>
    <message>
        <source>影の位置Y</source>
        <translation>Shadow offset Y</translation>
    </message>
    <message>
        <source>影2の位置X</source>
        <translation>Shadow 2 offset X</translation>
    </message>
    <message>
        <source>影2の位置Y</source>
        <translation>Shadow 2 offset Y</translation>
    </message>
    <message>
        <source>webpファイル(*.webp)</source>
        <translation>WebP images (*.webp)</translation>
    </message>
    <message>
        <source>jpegファイル(*.jpg;*.jpeg)</source>
        <translation>JPEG images (*.jpg;*.jpeg)</translation>
    </message>
    <message>
        <source>保存できるのは png、webp、jpg、jpeg の画像だけです。ファイル名の拡張子をどれかにしてください。</source>
        <translation>Images can be saved only as png, webp, jpg or jpeg. End the file name with one of these extensions.</translation>
    </message>
    <message>
        <source>JPEGには透明な部分を保存できません。透明な部分を白で塗って保存しますか？</source>
        <translation>JPEG cannot hold transparency. Save with the transparent parts filled in white?</translation>
    </message>
    <message>
        <source>webpの画像は縦横%1ピクセルまでです。pngで保存してください。</source>
        <translation>A WebP image can be at most %1 pixels wide and high. Save it as png instead.</translation>
    </message>
    <message>
        <source>%1の画像を書き出すライブラリを読み込めません（%2）。pngで保存してください。</source>
        <translation>The library that writes %1 images cannot be loaded (%2). Save the image as png instead.</translation>
    </message>
    <message>
        <source>詳細設定...</source>
        <translation>More...</translation>
    </message>
    <message>
        <source>文字に %1×%2 ピクセル必要ですが、キャンバスは %3×%4 です（%5×%6 不足）。縮小して収めるか、キャンバスを大きくしてください</source>
        <translation>The text needs %1×%2 pixels but the canvas is %3×%4 (%5×%6 too large): shrink it to fit or use a larger canvas</translation>
    </message>
    <message>
        <source>2倍の大きさの画像も保存する(名前@2x)</source>
        <translation>Also save the image at twice the size (name@2x)</translation>
    </message>
    <message>
        <source>2倍の大きさの画像 %1 は保存できませんでした。</source>
        <translation>The double-size image %1 could not be saved.</translation>
    </message>
    <message>
        <source>マークアップの誤り (%1 行 %2 文字目): %3</source>
        <translation>Markup error on line %1, column %2: %3</translation>
    </message>
</context>
<context>
    <name>ColourDescription</name>
    <message>
        <source> (不透明度 %1%)</source>
        <translation> (%1% opaque)</translation>
    </message>
    <message>
        <source>%1から%2へのグラデーション</source>
        <translation>gradient from %1 to %2</translation>
    </message>
    <message>
        <source>テクスチャ</source>
        <translation>texture</translation>
    </message>
    <message>
        <source>見本: %1</source>
        <translation>Sample: %1</translation>
    </message>
</context>
<context>
    <name>Vitrelle</name>
    <message>
        <source>ヴィトレル</source>
        <translation>Vitrelle</translation>
    </message>
</context>
</TS>
