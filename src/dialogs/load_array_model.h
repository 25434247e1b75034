#pragma once
// The load-array dialog without its window: a K-line kind, one of 36 data series with its
// parameters, and one output array per output of the series.

#include "dialogs/dialog_model.h"

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

namespace kavo {

class LoadArrayModel : public DialogModel {
public:
    static constexpr int kSeries = 36;
    static constexpr int kOutputs = 3;
    static constexpr int kMaxParameters = 3;
    static constexpr int kVariableSeries = 35;  // takes its name from the variable list

    struct Parameter {
        const char16_t* label;
        const char16_t* start;
    };
    struct Series {
        const char16_t* caption;
        std::vector<Parameter> parameters;
        std::vector<const char16_t*> outputs;  // captions of the output labels; one: "資料輸出至"
        bool offered;                          // the rest stay disabled whatever kind is picked
    };
    static const std::array<Series, kSeries>& series();
    // The thirteen kinds by code 1..13; the list offers the ten minute kinds.
    static const QStringList& kind_texts();
    static QStringList kind_list();
    static QStringList output_items();

    DialogId id() const override { return DialogId::Input53; }
    void load(DialogExchange& block) override;
    bool ok(DialogExchange& block, Notifier& notifier) override;
    void cancel(DialogExchange&) override {}

    // The user's acts; a disabled control takes nothing.
    bool choose_series(int series);
    bool choose_kind(const QString& item);  // picked from the list
    void type_kind(const QString& text);
    void type_parameter(int series, int k, const QString& text);
    bool choose_output(int output, int index);
    bool choose_variable(const QString& item);

    int chosen_series() const { return series_; }
    bool series_enabled(int series) const { return enabled_[size_t(series)]; }
    const QString& kind() const { return kind_; }
    bool kind_enabled() const { return kind_enabled_; }
    const QString& parameter(int series, int k) const { return parameters_[size_t(series)][size_t(k)]; }
    int output(int k) const { return outputs_[size_t(k)]; }
    bool output_shown(int k) const { return shown_[size_t(k)]; }
    const QString& output_label(int k) const { return labels_[size_t(k)]; }
    const QStringList& variables() const { return variables_; }
    int variable() const { return variable_; }

private:
    int series_ = 0;
    std::array<bool, kSeries> enabled_{};
    std::array<std::array<QString, kMaxParameters>, kSeries> parameters_{};
    QString kind_;
    bool kind_enabled_ = true;
    std::array<int, kOutputs> outputs_{};
    std::array<bool, kOutputs> shown_{};
    std::array<QString, kOutputs> labels_{};
    QStringList variables_;
    int variable_ = 0;
};

inline constexpr char16_t kLoadArrayCaption[] = u"載入資料陣列選項";
inline constexpr char16_t kNoSeriesMessage[] = u"錯誤的選項，請重新設定!!";
inline constexpr char16_t kBadParameterMessage[] = u"錯誤的參數，請重新設定!!";

}  // namespace kavo
