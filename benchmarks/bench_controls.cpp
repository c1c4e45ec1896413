/*
 * Measures the software paint cost of single controls: a knob, the vertical and horizontal meter
 * sets, and the history graph. Each benchmark builds and sizes its components once, along with an
 * image to draw into. The timed loop then changes the displayed values and repaints through
 * paintInto into that same image. Values cycle through fixed ranges, so successive iterations draw
 * different states rather than one cached picture.
 */
#include <benchmark/benchmark.h>

#include "plugin/controls/Knob.h"
#include "plugin/controls/MainScreenGraph.h"
#include "plugin/controls/Meters.h"

#include <cmath>

namespace
{
// Paints a component and its children at 100 % with the software renderer, as a repaint would.
void paintInto (juce::Component& component, juce::Image& target)
{
    juce::Graphics g (target);
    component.paintEntireComponent (g, true);
}

// One knob redrawn, as while it is dragged.
void paintKnob (benchmark::State& state)
{
    Knob knob ("THRESHOLD");
    knob.setRange (-35.0f, 5.0f, 0.1f);
    knob.addScaleLabel ("-35", "-25", "-15", "-5", "+5");
    // The image is sized from the knob after construction, so it covers whatever size the knob
    // gives itself.
    juce::Image target (juce::Image::ARGB, knob.getWidth(), knob.getHeight(), true);
    double value = -35.0;

    for (auto _ : state)
    {
        knob.slider.setValue (value, juce::dontSendNotification);
        // Steps of 0.1 from -35 wrap back to -35 once the value reaches 5, which keeps the knob
        // inside the range set above.
        value = value >= 5.0 ? -35.0 : value + 0.1;
        paintInto (knob, target);
    }
}
BENCHMARK (paintKnob)->Unit (benchmark::kMicrosecond);

// The full view's meters: input and output levels and the gain reduction, all moving.
void paintVerticalMeterSet (benchmark::State& state)
{
    VerticalGainMeter input, output;
    VerticalGainReductionMeter reduction;
    juce::Component* meters[] = { &input, &output, &reduction };
    // One image serves all three meters, since each is painted over it in turn and only the time
    // spent counts.
    juce::Image target (juce::Image::ARGB, 10, 250, true);
    float level = -28.0f;

    for (auto* meter : meters)
        meter->setSize (10, 250);

    for (auto _ : state)
    {
        // Climbs by 0.7 from -28 (-28, -27.3, -26.6, …) and wraps to -28 once it is at least 4.
        level = level >= 4.0f ? -28.0f : level + 0.7f;

        for (auto* meter : { &input.levels, &output.levels })
            for (auto& l : *meter)
                l.store (level);

        // The reduction meter gets the negated level, so it moves opposite to the level meters: at
        // a level of -28 it shows 28.
        reduction.levels[0].store (-level);
        reduction.levels[1].store (-level);

        for (auto* meter : meters)
            paintInto (*meter, target);
    }
}
BENCHMARK (paintVerticalMeterSet)->Unit (benchmark::kMicrosecond);

// The small view's meters.
void paintHorizontalMeterSet (benchmark::State& state)
{
    HorizontalGainMeter input, output;
    HorizontalGainReductionMeter reduction;
    juce::Component* meters[] = { &input, &output, &reduction };
    juce::Image target (juce::Image::ARGB, 560, 18, true);
    float level = -28.0f;

    for (auto* meter : meters)
        meter->setSize (560, 18);

    for (auto _ : state)
    {
        level = level >= 4.0f ? -28.0f : level + 0.7f;

        for (auto* meter : { &input.levels, &output.levels })
            for (auto& l : *meter)
                l.store (level);

        reduction.levels[0].store (-level);
        reduction.levels[1].store (-level);

        for (auto* meter : meters)
            paintInto (*meter, target);
    }
}
BENCHMARK (paintHorizontalMeterSet)->Unit (benchmark::kMicrosecond);

// The history graph with moving traces: one push per history and a repaint, as per meter update.
void paintHistoryGraph (benchmark::State& state)
{
    MainScreenGraph graph;
    graph.setSize (400, 250);
    juce::Image target (juce::Image::RGB, 400, 250, true);
    int step = 0;

    for (auto _ : state)
    {
        // t counts iterations. With 0.21 rad per step, input swings between -18 and -2 with a
        // period of about 30 iterations.
        const auto t = static_cast<float> (step++);
        const auto input = -10.0f + 8.0f * std::sin (t * 0.21f);
        // At input -10 this pushes 110. The output trace is input minus 3, so its pushed value is
        // always 22.5 above the input's.
        graph.inputHistory.push (35.0f - 7.5f * input);
        graph.outputHistory.push (35.0f - 7.5f * (input - 3.0f));
        // This evaluates to 5 + 1.5 × (4 + 3·sin), so it stays between 6.5 and 15.5.
        graph.grHistory.push (5.0f + 15.0f * 0.1f * (4.0f + 3.0f * std::sin (t * 0.13f)));
        paintInto (graph, target);
    }
}
BENCHMARK (paintHistoryGraph)->Unit (benchmark::kMicrosecond);
} // namespace
