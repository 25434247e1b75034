#pragma once
// The pane calculators, one per pane indicator; each computes its indicator over the visible bars
// and a warm-up stretch before them, stores its rows in the pane's columns and draws them.

#include "chart/pane_frame.h"

namespace kavo {

inline float bar_value(const PaneContext& c, int bar, int column) { return (*c.frame.bars)(bar, column); }

// pane_volume.cpp
void paint_volume_pane(PaneContext& c);
void paint_obv_pane(PaneContext& c);
void paint_vk_pane(PaneContext& c);
// pane_oscillators.cpp
void paint_kd_pane(PaneContext& c);
void paint_rsi_pane(PaneContext& c);
void paint_wrsi_pane(PaneContext& c);
void paint_wr_pane(PaneContext& c);
// pane_momentum.cpp
void paint_bias_pane(PaneContext& c);
void paint_mtm_pane(PaneContext& c);
void paint_psy_pane(PaneContext& c);
void paint_cci_pane(PaneContext& c);
// pane_trend.cpp
void paint_macd_pane(PaneContext& c);
void paint_dmi_pane(PaneContext& c);

}  // namespace kavo
