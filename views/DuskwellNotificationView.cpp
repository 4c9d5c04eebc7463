/*
 * Builds the card's subviews once in init and places them in layoutSubviews, which takes the frame
 * size and writes a frame for each part that is present. The blur is added first and so lies
 * behind the texts. Layout reads no text itself: it asks the title and message labels to fit their
 * content and builds the frames from the heights they answer, so a changed text moves the message
 * at the next pass.
 */
#include "DuskwellNotificationView.h"

#include <runtime/MessageSend.h>

namespace {

constexpr double kBlurAlpha = 0.3;
constexpr double kHeaderFontSize = 14;
constexpr double kTextFontSize = 16;
constexpr double kHeaderTextAlpha = 0.95;
constexpr double kMessageAlpha = 0.8;
constexpr double kStripAlpha = 0.5;

rt::Ref<UIVisualEffectView> makeBlur(UIBlurEffectStyle style)
{
    // Allocated and initialised in two steps because the effect has to be passed to the
    // initialiser.
    Id made = Id::adopt(class_createInstance(UIVisualEffectView::class_()));
    return rt::sendAs<UIVisualEffectView>(made.get(), DW_SEL("initWithEffect:"), UIBlurEffect::effectWithStyle(style));
}

rt::Ref<UILabel> makeLabel(const rt::Ref<UIFont>& font, double whiteAlpha)
{
    auto label = rt::create<UILabel>();
    label->setFont(font.get());
    label->setTextColor(UIColor::colorWithWhite(1.0, whiteAlpha).get());
    return label;
}

} // namespace

Id DuskwellNotificationView::init()
{
    Id self = UIView::init();
    // If the base init answers another object or nil, this object's fields stay unset and that
    // answer is passed on.
    if (self.get() != this)
        return self;

    m_effectView = makeBlur(UIBlurEffectStyleLight);
    if (m_effectView)
        m_effectView->setAlpha(kBlurAlpha);
    addSubview(m_effectView.get());

    m_headerLabel = makeLabel(UIFont::systemFontOfSize(kHeaderFontSize), kHeaderTextAlpha);
    m_headerLabel->setTextAlignment(NSTextAlignmentRight);
    addSubview(m_headerLabel.get());

    m_titleLabel = makeLabel(UIFont::boldSystemFontOfSize(kTextFontSize), kHeaderTextAlpha);
    addSubview(m_titleLabel.get());

    m_descriptionLabel = makeLabel(UIFont::systemFontOfSize(kTextFontSize), kMessageAlpha);
    m_descriptionLabel->setNumberOfLines(0);
    m_descriptionLabel->setLineBreakMode(NSLineBreakByWordWrapping);
    addSubview(m_descriptionLabel.get());

    // Added last, so the half-dark strip lies above the header label and dims its text along with
    // the blur.
    m_headerBanner = rt::create<UIView>();
    m_headerBanner->setBackgroundColor(UIColor::colorWithWhite(0.0, kStripAlpha).get());
    addSubview(m_headerBanner.get());
    return self;
}

void DuskwellNotificationView::layoutSubviews()
{
    // Everything is placed here from the card's own size; the plain view's layout adds nothing.
    const CGSize size = frame().size;
    const double w = size.width, h = size.height;

    if (m_descriptionLabel)
        m_descriptionLabel->sizeToFit();
    // Taken here because the frame set at the end of the pass needs it; an absent label counts as
    // zero.
    const double messageHeight = m_descriptionLabel ? m_descriptionLabel->frame().size.height : 0;

    if (m_headerBanner)
        m_headerBanner->setFrame(CGRectMake(0, 0, w, h / 5));
    if (m_effectView)
        m_effectView->setFrame(bounds());
    // The right edge falls at w - w/1.8 + w/2, about 0.94 w: a card 360 wide puts the label from
    // 160 to 340, 20 points short of the edge.
    if (m_headerLabel)
        m_headerLabel->setFrame(CGRectMake(w - w / 1.8, 0, w * 0.5, h / 5));

    double titleHeight = 0;
    if (m_titleLabel) {
        m_titleLabel->sizeToFit();
        titleHeight = m_titleLabel->frame().size.height;
        m_titleLabel->setFrame(CGRectMake(w / 15, w / 7, w * 0.5, titleHeight));
    }
    // The gap under the title is w/6 - w/7, or w/42: at width 360 the title starts at 51.4 and the
    // message 8.6 points below the title's end.
    if (m_descriptionLabel)
        m_descriptionLabel->setFrame(CGRectMake(w / 15, w / 6 + titleHeight, w - w / 9, messageHeight));
}

Class DuskwellNotificationView::class_()
{
    using T = DuskwellNotificationView;
    return rt::ClassBuilder::subclass<T, UIView>("DuskwellNotificationView", [](rt::ClassBuilder& b) {
        b.member<&T::layoutSubviews>("layoutSubviews");
        b.member<&T::effectView>("effectView");
        b.member<&T::setEffectView>("setEffectView:");
        b.member<&T::headerLabel>("headerLabel");
        b.member<&T::setHeaderLabel>("setHeaderLabel:");
        b.member<&T::titleLabel>("titleLabel");
        b.member<&T::setTitleLabel>("setTitleLabel:");
        b.member<&T::descriptionLabel>("descriptionLabel");
        b.member<&T::setDescriptionLabel>("setDescriptionLabel:");
        b.member<&T::headerBanner>("headerBanner");
        b.member<&T::setHeaderBanner>("setHeaderBanner:");
    });
}
