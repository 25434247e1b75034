/*
 * Holds the agreement's wording as an array of paragraphs and wraps it in HTML for display. The
 * plain list is the single source, so a clause added to the array appears in both forms.
 */
#include "messages/agreement_text.h"

namespace kavo {

namespace agreement_text_detail {

constexpr const char16_t* kParagraphs[] = {
    u"KAVO策略平台　軟體使用協議書",
    u"使用本軟體前，請詳細閱讀下列條款。安裝或使用本軟體，即表示您已閱讀、瞭解並同意本協議書之全部內容。",
    u"一、本軟體為股票及期貨技術分析策略之交易平台，提供報價來源、技術分析圖表、策略編輯、歷史資料回測及策略試行等功能。",
    u"二、會員得於本軟體自行編輯交易策略，亦得委託本公司代為撰寫策略程式。",
    u"三、會員所繳之租用費用，包含租用期間內本軟體之使用權、報價來源之使用及軟體之更新；委託撰寫之策略程式費用另計。",
    u"四、本軟體所提供之各項資訊、圖表及策略僅供參考，使用者據以進行交易所生之一切盈虧，概由使用者自行承擔，本公司不負任何賠償責任。",
    u"五、客製化策略：會員委託本公司撰寫之策略，其內容、費用及交付方式依雙方另行約定；本公司不保證其交易績效。",
    u"六、退費：半年期及年度會員於租用期間內申請退費者，已使用之期間依定價計算後，退還其餘款項；月租及季租會員恕不退費。凡以優惠價格購買或以分期付款方式繳費者，恕不退費。",
    u"七、本軟體之著作權及一切相關權利均屬本公司所有，未經本公司書面同意，不得複製、修改、出租或散布；如有違反，本公司保留一切法律追訴之權利。",
};

// Without this, a "<" or "&" in a clause would be taken as markup.
QString escaped(const QString& text) { return text.toHtmlEscaped(); }

}  // namespace agreement_text_detail

QStringList agreement_paragraphs() {
    QStringList out;
    for (const char16_t* p : agreement_text_detail::kParagraphs) out << QString::fromUtf16(p);
    return out;
}

QString agreement_rich_text() {
    const QStringList paragraphs = agreement_paragraphs();
    QString html = QStringLiteral(
        "<html><body style=\"font-family: '新細明體', 'PMingLiU', 'AR PL UMing TW'; font-size: 10pt; "
        "font-weight: bold;\">");
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        // Paragraph 0 is the title and is the one centred, so it must stay first in the array.
        const QString align = i == 0 ? QStringLiteral(" align=\"center\"") : QString();
        // Both arguments go into a single arg call, which fills the places in one pass; in chained
        // calls a "%1" within a clause would be replaced as well.
        html += QStringLiteral("<p%1>%2</p>").arg(align, agreement_text_detail::escaped(paragraphs[i]));
    }
    return html + QStringLiteral("</body></html>");
}

}  // namespace kavo
