#pragma once

#include "kv_gui/FigmaShadow.h"
#include "kv_gui/InnerShadowCache.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <atomic>

// The level and gain-reduction meters of the channel views. Each draws an L and an R bar on a fixed
// pixel scale that matches the scale texts the views paint around it. The view stores each meter value
// into `levels` and repaints; the meters only draw what they hold. A value that is not a number draws
// no bar, and values beyond the scale are cut at its ends.
// A meter is opaque and repaints only the pixels a new value changes, so the panel behind it and
// the rest of the bar are left alone while the meters move.
class MeterBase : public juce::Component
{
public:
    ~MeterBase() override;

    void resized() override {}

    // Stores a meter value (entry 0 is L, 1 is R) and repaints the part of its bar that the value
    // changes: nothing when the bar keeps its pixels. Returns that part. The L and R values of a
    // frame arrive together: what both change, until the meter paints, is repainted as one
    // rectangle, which costs the window system one image rather than two.
    juce::Rectangle<int> setLevel (size_t entry, float value);

    // The bar of an entry for the values held now, in whole pixels; empty when none is drawn.
    virtual juce::Rectangle<int> barArea (size_t entry) const = 0;

    std::array<std::atomic<float>, 2> levels;
    juce::FigmaShadow innerShadow;

protected:
    explicit MeterBase (float initialLevel);

    // Background, scale lines, the bars in the fill that setBarFill chooses and, last, the inner
    // shadow over them.
    void paintMeter (juce::Graphics& g, bool vertical);
    virtual void setBarFill (juce::Graphics& g) const = 0;

private:
    juce::InnerShadowCache shadowCache;
    juce::Rectangle<int> notPaintedYet;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MeterBase)
};

// Input or output level in dB, growing up from the bottom edge: 7.5 px per dB, 0 dB at row 35.
class VerticalGainMeter : public MeterBase
{
public:
    VerticalGainMeter();
    void paint (juce::Graphics& g) override;

    juce::Rectangle<int> barArea (size_t entry) const override;

private:
    void setBarFill (juce::Graphics& g) const override;
};

// Gain reduction growing down from row 5: 15 px per 10 units, twice that with grZoom.
class VerticalGainReductionMeter : public MeterBase
{
public:
    VerticalGainReductionMeter();
    void paint (juce::Graphics& g) override;

    bool grZoom = false;

    juce::Rectangle<int> barArea (size_t entry) const override;

private:
    void setBarFill (juce::Graphics& g) const override;
};

// Input or output level in dB, growing right from -28 dB at x 0: 17.5 px per dB, 0 dB at x 490.
class HorizontalGainMeter : public MeterBase
{
public:
    HorizontalGainMeter();
    void paint (juce::Graphics& g) override;

    juce::Rectangle<int> barArea (size_t entry) const override;

private:
    void setBarFill (juce::Graphics& g) const override;
};

// Gain reduction growing left from the right edge: 35 px per 10 units, twice that with grZoom.
class HorizontalGainReductionMeter : public MeterBase
{
public:
    HorizontalGainReductionMeter();
    void paint (juce::Graphics& g) override;

    bool grZoom = false;

    juce::Rectangle<int> barArea (size_t entry) const override;

private:
    void setBarFill (juce::Graphics& g) const override;
};
