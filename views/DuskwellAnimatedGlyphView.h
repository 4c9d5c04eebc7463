#pragma once
// DuskwellAnimatedGlyphView: the large charging ring, a 10-point ring around a lightning
// bolt, shown while charging begins. animateBattery empties the ring at once, keeps it empty
// for 0.4 s, then fills it ease-out over 0.5 s to the battery level read at the call. A second
// call while one runs empties the ring again and starts another fill without stopping the
// first; the later one writes last on every refresh, so the ring ends at the later level.
// Layout fits the ring to the bounds and puts the bolt at (W/2 - W/8, H/4, W/4, W/4) of the
// view's frame size. Ring and bolt start green; setGlyphTintColour: recolours them. The
// inherited setTintColor: stays the view's own tint, which the ring and bolt do not follow.
#include <progress/CircularProgressView.h>
#include <uikit/UIImageView.h>

class DuskwellAnimatedGlyphView : public UIView {
protected:
    friend struct rt::Factory;
    DuskwellAnimatedGlyphView() = default;

public:
    static Class class_();

    Id init() override;
    void layoutSubviews() override;

    void animateBattery();
    void setGlyphTintColour(UIColor* c);

    CircularProgressView* batteryIndicator() const { return m_batteryIndicator.get(); }
    void setBatteryIndicator(CircularProgressView* v) { m_batteryIndicator = v; }
    UIImageView* boltImageView() const { return m_boltImageView.get(); }
    void setBoltImageView(UIImageView* v) { m_boltImageView = v; }

private:
    rt::Ref<CircularProgressView> m_batteryIndicator;
    rt::Ref<UIImageView> m_boltImageView;
};
