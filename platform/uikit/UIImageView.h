#pragma once
// UIImageView: a view showing one image, placed in its bounds by its content mode. A template
// image (UIImageRenderingModeAlwaysTemplate) shows only its shape, filled with the view's
// effective tint colour. Like a label, it takes no touches by default.
#include "UIImage.h"
#include "UIView.h"

using UIViewContentMode = long;
inline constexpr UIViewContentMode UIViewContentModeScaleToFill = 0;
inline constexpr UIViewContentMode UIViewContentModeScaleAspectFit = 1;  // whole image, letterboxed
inline constexpr UIViewContentMode UIViewContentModeScaleAspectFill = 2; // bounds covered, image cut
inline constexpr UIViewContentMode UIViewContentModeCenter = 4;          // natural size, centred

class UIImageView : public UIView {
protected:
    friend struct rt::Factory;
    UIImageView();

public:
    static Class class_();

    // initWithImage: a frame of the image's size at the origin.
    virtual Id initWithImage(UIImage* image);

    UIImage* image() const { return m_image.get(); }
    void setImage(UIImage* image) { m_image = image; }
    UIViewContentMode contentMode() const { return m_contentMode; }
    // Modes other than the four above show as scale-to-fill.
    void setContentMode(UIViewContentMode m) { m_contentMode = m; }

    // Where the image's rectangle lies in the bounds for the content mode (aspect fill and
    // centre may reach outside them; only clipsToBounds cuts it). Empty without an image.
    CGRect imageRect() const;
    bool drawsAsTemplate() const { return m_image && m_image->renderingMode() == UIImageRenderingModeAlwaysTemplate; }
    // The tint a template image is drawn in: the view's own, else the nearest superview's,
    // else the platform's default blue.
    rt::Ref<UIColor> effectiveTintColor() const;

    CGSize sizeThatFits(CGSize) const override { return m_image ? m_image->size() : CGSize{}; }

private:
    rt::Ref<UIImage> m_image;
    UIViewContentMode m_contentMode = UIViewContentModeScaleToFill;
};
