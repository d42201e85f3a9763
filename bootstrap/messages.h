// SPDX-License-Identifier: MIT
#pragma once

namespace pakrun {

// The bootstrapper's own texts; they are shown byte for byte.
inline constexpr char kMsgOwnPath[] = "インストールファイルのパス名を取得できません。";
inline constexpr char kMsgTempFolderPath[] = "テンポラリフォルダのパス名を取得できません。";
inline constexpr char kMsgOpenOwnFile[] = "インストールファイルを開けません。";
inline constexpr char kMsgNoAnchor[] = "アンカーがありません。";
// Followed by the path that could not be made.
inline constexpr char kMsgCreateTemp[] = "テンポラリファイルを作成できません。\r\n\r\n";
inline constexpr char kMsgReadOwnFile[] = "インストールファイルを読み取れません。";
inline constexpr char kMsgWriteTemp[] = "テンポラリファイルに書き込めません。";
inline constexpr char kMsgLaunch[] = "インストーラーを起動できません。";

}  // namespace pakrun
