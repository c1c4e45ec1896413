/*
 * Checks what a freshly built plugin instance reports to a host: one stereo input and one stereo
 * output bus, a single unnamed program, no MIDI, no tail and an editor. It also checks that the
 * parameter list follows ParamData's index order and holds the same objects the params manager
 * hands out.
 */
#include <gtest/gtest.h>

#include "plugin/Main.h"
#include "plugin/ParameterTools.h"
#include "plugin/ParamsManager.h"

using namespace juce;

TEST (Instance, ReportsIdentityBusesAndPrograms)
{
    TarnelPluginInstance instance;
    EXPECT_EQ (instance.getName(), "KV Tarnel");
    EXPECT_EQ (instance.getTotalNumInputChannels(), 2);
    EXPECT_EQ (instance.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (instance.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (instance.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (instance.getBusCount (true), 1);
    EXPECT_EQ (instance.getBusCount (false), 1);
    EXPECT_EQ (instance.getNumPrograms(), 1);
    EXPECT_EQ (instance.getCurrentProgram(), 0);
    EXPECT_EQ (instance.getProgramName (0), "");
    EXPECT_FALSE (instance.acceptsMidi());
    EXPECT_FALSE (instance.producesMidi());
    EXPECT_FALSE (instance.isMidiEffect());
    EXPECT_EQ (instance.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (instance.hasEditor());
}

TEST (Instance, PublishesTheParametersInIndexOrder)
{
    TarnelPluginInstance instance;
    const auto& params = instance.getParameters();
    ASSERT_EQ (params.size(), ParamData::numParams);
    for (int i = 0; i < ParamData::numParams; ++i)
    {
        // getName (100) allows up to 100 characters, so full names are compared; the streamed
        // index names the failing parameter.
        EXPECT_EQ (params[i]->getName (100), ParamData::paramName[i]) << i;
        // Pointer equality: the host sees the manager's own parameter objects, not copies.
        EXPECT_EQ (params[i], instance.getParamsManager().getHostParameter (i));
    }
}
