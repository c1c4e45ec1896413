#include "kv_core/CommandManager.h"

namespace juce
{
CommandManager::CommandManager() = default;

CommandManager::~CommandManager()
{
    // Undelivered commands are deleted with the queue; listeners are forgotten without being told.
    asyncCallback.cancelPendingUpdate();
}

void CommandManager::addCommandListener (CommandListener* listener)
{
    if (listener != nullptr)
        commandListeners.addIfNotAlreadyThere (listener);
}

void CommandManager::removeCommandListener (CommandListener* listener)
{
    commandListeners.removeFirstMatchingValue (listener);
}

void CommandManager::sendCommand (std::unique_ptr<KvCommand> command)
{
    if (command == nullptr)
        return;
    commandQueue.add (command.release());
    asyncCallback.triggerAsyncUpdate();
}

void CommandManager::commandFallback (std::unique_ptr<KvCommand>) {}

void CommandManager::deliverOldest()
{
    if (commandQueue.isEmpty())
        return;

    std::unique_ptr<KvCommand> command (commandQueue.removeAndReturn (0));

    // Newest listener first. The positions are those the list had when the delivery started; one
    // that no longer exists is skipped.
    bool consumed = false;
    for (int position = commandListeners.size(); --position >= 0;)
    {
        if (position >= commandListeners.size())
            continue;
        if (commandListeners.getUnchecked (position)->commandListenerCallback (command.get()))
        {
            consumed = true;
            break;
        }
    }

    if (! consumed)
        commandFallback (std::move (command));

    // One command per turn: the rest wait for the next one.
    if (! commandQueue.isEmpty())
        asyncCallback.triggerAsyncUpdate();
}

CommandManager::CommandAsyncCallback::~CommandAsyncCallback()
{
    cancelPendingUpdate();
}

void CommandManager::CommandAsyncCallback::handleAsyncUpdate()
{
    owner.deliverOldest();
}
} // namespace juce

namespace Ids::kvTarnel
{
const juce::Identifier copy ("copy");
const juce::Identifier paste ("paste");
const juce::Identifier undo ("undo");
const juce::Identifier redo ("redo");
const juce::Identifier resetPreset ("resetPreset");
const juce::Identifier showDeviceSelector ("showDeviceSelector");
const juce::Identifier revertHardwareSettings ("revertHardwareSettings");
} // namespace Ids::kvTarnel
