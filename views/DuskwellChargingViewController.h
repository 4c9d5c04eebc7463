#pragma once
// DuskwellChargingViewController: the small charging ring of the nightstand face, a 3-point
// ring around a lightning bolt. The ring shows 80 % until the first updateBattery, which sets
// it to the device's battery level at once, unclamped (-1, the level a device that cannot
// tell reports, runs the ring a full turn counter-clockwise). Every layout pass fits the ring
// to the view's bounds and puts the bolt in the middle half: (W/4, W/4, W/2, W/2) of the
// view's frame width W. The ring and bolt start green; setGlyphTintColour: recolours them.
#include <progress/CircularProgressView.h>
#include <uikit/UIImageView.h>
#include <uikit/UIViewController.h>

class DuskwellChargingViewController : public UIViewController {
protected:
    friend struct rt::Factory;
    DuskwellChargingViewController() = default;

public:
    static Class class_();

    Id init() override;
    void viewDidLayoutSubviews() override;

    void updateBattery();
    void setGlyphTintColour(UIColor* c);

    CircularProgressView* batteryIndicator() const { return m_batteryIndicator.get(); }
    void setBatteryIndicator(CircularProgressView* v) { m_batteryIndicator = v; }
    UIImageView* boltImageView() const { return m_boltImageView.get(); }
    void setBoltImageView(UIImageView* v) { m_boltImageView = v; }

private:
    rt::Ref<CircularProgressView> m_batteryIndicator;
    rt::Ref<UIImageView> m_boltImageView;
};
