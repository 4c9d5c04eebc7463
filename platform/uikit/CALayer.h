#pragma once
// CALayer: the drawing properties of a view that the view itself does not carry: corner
// radius and masking. A view owns exactly one layer for its whole life; masksToBounds is the
// view's clipsToBounds.
#include <runtime/ClassBuilder.h>

class UIView;

class CALayer final : public NSObject {
protected:
    friend struct rt::Factory;
    CALayer() = default;

public:
    static Class class_();
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double r) { m_cornerRadius = r; }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool m) { m_masksToBounds = m; }

private:
    double m_cornerRadius = 0;
    bool m_masksToBounds = false;
};
