#include "ui/live_texts.h"

#include "shell/catalog.h"

namespace tavimo::ui {

QString liveText(LiveText id)
{
    struct Pair {
        const char* en;
        const char* ja;
    };
    static const Pair texts[] = {
        {"Record", "記録"},
        {"Stop recording", "記録停止"},
        {"...", "..."},
        {"Not recording", "記録していません"},
        {"%1: %2 lines", "%1: %2 行"},
        {"Recording: %1", "記録: %1"},
        {", %1 lost: %2", "、%1 行を失いました: %2"},
        {"Reset statistics", "統計をリセット"},
        {"Statistics", "統計"},
        {"Publish", "配信"},
        {"Publish settings...", "配信の設定..."},
        {"Broker (mqtt://HOST[:PORT])", "ブローカー (mqtt://HOST[:PORT])"},
        {"Topic prefix", "トピックの接頭辞"},
        {"The broker and prefix do not form mqtt://HOST[:PORT]/PREFIX.",
         "ブローカーと接頭辞が mqtt://HOST[:PORT]/PREFIX になりません。"},
        {"CSV (*.csv)", "CSV (*.csv)"},
    };
    const Pair& p = texts[static_cast<int>(id)];
    const bool ja = shell::Catalog::instance().language() == shell::Language::Japanese;
    return QString::fromUtf8(ja ? p.ja : p.en);
}

} // namespace tavimo::ui
