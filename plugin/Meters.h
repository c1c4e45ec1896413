#pragma once

#include "kv_gui/FigmaShadow.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// The level and gain-reduction meters of the channel views. Each draws an L and an R bar on a fixed
// pixel scale that matches the scale texts the views paint around it. The view stores each meter value
// into `levels` and repaints; the meters only draw what they hold. A value that is not a number draws
// no bar, and values beyond the scale are cut at its ends.
class MeterBase : public juce::Component
{
public:
    ~MeterBase() override;

    void resized() override {}

    std::array<std::atomic<float>, 2> levels;
    juce::FigmaShadow innerShadow;

protected:
    explicit MeterBase (float initialLevel);

    // Background, scale lines and, last, the inner shadow around what paintBars draws.
    void paintMeter (juce::Graphics& g, bool vertical);
    virtual void paintBars (juce::Graphics& g) = 0;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBase)
};

// Input or output level in dB, growing up from the bottom edge: 7.5 px per dB, 0 dB at row 35.
class VerticalGainMeter : public MeterBase
{
public:
    VerticalGainMeter();
    void paint (juce::Graphics& g) override;

private:
    void paintBars (juce::Graphics& g) override;
};

// Gain reduction growing down from row 5: 15 px per 10 units, twice that with grZoom.
class VerticalGainReductionMeter : public MeterBase
{
public:
    VerticalGainReductionMeter();
    void paint (juce::Graphics& g) override;

    bool grZoom = false;

private:
    void paintBars (juce::Graphics& g) override;
};

// Input or output level in dB, growing right from -28 dB at x 0: 17.5 px per dB, 0 dB at x 490.
class HorizontalGainMeter : public MeterBase
{
public:
    HorizontalGainMeter();
    void paint (juce::Graphics& g) override;

private:
    void paintBars (juce::Graphics& g) override;
};

// Gain reduction growing left from the right edge: 35 px per 10 units, twice that with grZoom.
class HorizontalGainReductionMeter : public MeterBase
{
public:
    HorizontalGainReductionMeter();
    void paint (juce::Graphics& g) override;

    bool grZoom = false;

private:
    void paintBars (juce::Graphics& g) override;
};
