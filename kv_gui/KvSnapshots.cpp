#include "kv_gui/KvSnapshots.h"

#include "kv_gui/KvArtwork.h"

namespace juce
{
KvSnapshots::SnapshotNumber::SnapshotNumber (int numberToShow)
    : Button ("SnapButton_" + String (numberToShow)),
      number (numberToShow)
{
    setClickingTogglesState (true);

    // The segment pictures are built once; painting only transforms and fills them.
    buildSegments();

    innerShadow.colour = Colours::black;
    innerShadow.offset = { 0, 2 };
    innerShadow.radius = 5;
    innerShadow.spread = 0;
}

void KvSnapshots::SnapshotNumber::buildSegments()
{
    std::array<Path, KvArtwork::numDigitPieces> pieces;
    Path leftCell;
    for (int i = 0; i < KvArtwork::numDigitPieces; ++i)
    {
        pieces[static_cast<size_t> (i)] = KvArtwork::digitPiece (i);
        leftCell.addPath (pieces[static_cast<size_t> (i)]);
    }

    // The units cell is the tens cell moved right by its own width.
    const auto toRightCell = AffineTransform::translation (leftCell.getBounds().getWidth(), 0.0f);
    allSegments = leftCell;
    allSegments.addPath (leftCell, toRightCell);

    // Two digits always, so 1 to 9 show with a leading zero.
    for (int piece : KvArtwork::piecesOfDigit (number / 10))
        if (piece >= 0 && piece < KvArtwork::numDigitPieces)
            litSegments.addPath (pieces[static_cast<size_t> (piece)]);
    for (int piece : KvArtwork::piecesOfDigit (number % 10))
        if (piece >= 0 && piece < KvArtwork::numDigitPieces)
            litSegments.addPath (pieces[static_cast<size_t> (piece)], toRightCell);
}

void KvSnapshots::SnapshotNumber::setDigitArea (Rectangle<float> area)
{
    digitArea = area;
    resized();
}

void KvSnapshots::SnapshotNumber::resized()
{
    const auto bounds = allSegments.getBounds();
    if (bounds.getHeight() <= 0.0f || digitArea.isEmpty())
    {
        digitTransform = {};
        return;
    }

    // The digits fill a little more than three quarters of the panel's height, centred on it.
    const float scale = 0.76666665f * digitArea.getHeight() / bounds.getHeight();
    const auto scaled = bounds.transformedBy (AffineTransform::scale (scale));
    digitTransform = AffineTransform::scale (scale).translated (digitArea.getCentre() - scaled.getCentre());
}

void KvSnapshots::SnapshotNumber::paintButton (Graphics& g, bool, bool)
{
    if (digitArea.isEmpty())
        return;

    const float corner = digitArea.getWidth() / 10.0f;
    auto shadow = innerShadow;
    shadow.radius = static_cast<int> (corner);
    shadow.offset.y = static_cast<int> (digitArea.getHeight() * 0.066666666f);

    Path panel;
    panel.addRoundedRectangle (digitArea, corner);
    g.setColour (panelColour);
    g.fillPath (panel);

    g.setColour (litColour.interpolatedWith (panelColour, 0.95f));
    g.fillPath (allSegments, digitTransform);

    g.setColour (getToggleState() ? litColour : litColour.withBrightness (0.4f));
    g.fillPath (litSegments, digitTransform);

    shadow.drawInnerShadowForPath (g, panel);
}

KvSnapshots::KvSnapshots()
{
    for (int i = 0; i < numSnapshots; ++i)
    {
        auto& button = snapButtons[static_cast<size_t> (i)];
        button = std::make_unique<SnapshotNumber> (i + 1);
        button->setRadioGroupId (radioGroupId);
        addAndMakeVisible (*button);

        // The radio group also "clicks" the buttons it turns off; only a button left latched by
        // the click counts, the one already lit included.
        button->onClick = [this, safeButton = Component::SafePointer<SnapshotNumber> (button.get()), i]
        {
            if (onSnapshotSelected != nullptr && safeButton != nullptr && safeButton->getToggleState())
                onSnapshotSelected (i);
        };
    }
}

void KvSnapshots::paint (Graphics& g)
{
    g.fillAll (backgroundColour);
}

void KvSnapshots::resized()
{
    const float width = static_cast<float> (getWidth());
    const float height = static_cast<float> (getHeight());
    if (width <= 0.0f || height <= 0.0f)
        return;

    // 97 units across (16 cells of 5 with gaps of 1, and a margin), 9 units down.
    const float unit = height / width >= 0.0927835f ? width / 97.0f : height / 9.0f;
    const int buttonWidth = static_cast<int> (6.0f * unit);
    const int buttonHeight = static_cast<int> (4.0f * unit);
    const int x0 = (getWidth() - 16 * buttonWidth) / 2;
    const int y0 = (getHeight() - 2 * buttonHeight) / 2;

    // The digit cells keep the exact unit while the buttons are whole pixels, so each cell is
    // placed on its own grid and handed to its button in the button's coordinates.
    const float cellX0 = (width - 95.0f * unit) / 2.0f;
    const float cellY0 = (height - 7.0f * unit) / 2.0f;

    for (int i = 0; i < numSnapshots; ++i)
    {
        const int column = i % 16;
        const int row = i / 16;
        auto& button = *snapButtons[static_cast<size_t> (i)];
        button.setBounds (x0 + column * buttonWidth, y0 + row * buttonHeight, buttonWidth, buttonHeight);

        const Rectangle<float> cell (cellX0 + 6.0f * unit * static_cast<float> (column),
                                     cellY0 + 4.0f * unit * static_cast<float> (row),
                                     5.0f * unit,
                                     3.0f * unit);
        button.setDigitArea (cell.translated (-static_cast<float> (button.getX()), -static_cast<float> (button.getY())));
    }
    repaint();
}
} // namespace juce
