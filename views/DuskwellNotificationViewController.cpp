/*
 * Builds the quick look's view tree and moves it between the preview and the quick reply. A
 * presentation fills the texts, looks up the icon and resets the layout; from then on
 * handleGesture turns each vertical drag into a progress and a stored decision, which settle reads
 * when the finger lifts or falls below its start. Layout places the labels, buttons and card at
 * fixed shares of the height, while the transitions change only their alphas and the icon's frame.
 * m_quickLook decides which of the two sides may write that icon frame.
 */
#include "DuskwellNotificationViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <runtime/Block.h>
#include <runtime/MessageSend.h>
#include <uikit/UIGraphics.h>

namespace {

constexpr double kLabelFontSize = 20;
constexpr double kButtonStartAlpha = 0.3;
constexpr double kButtonCornerRadius = 13;
constexpr double kCardCornerRadius = 16;

constexpr double kEntryDrop = 50;
constexpr double kEntryScale = 0.8;
constexpr double kEntryDuration = 0.4;
constexpr double kTransitionDuration = 0.2;

constexpr double kFullDrag = 200;
// Compared in double with the single-precision progress, so a drag of exactly 60 points
// (0.3f, just above 0.3) completes.
constexpr double kCompleteThreshold = 0.3;
// The continuous transition stops short of the quick reply; only finish reaches it.
constexpr double kLastProgress = 0.99;

constexpr int kIconFormat = 2; // the home screen's icon size

// A value cut towards zero to a 32-bit integer, as the icon's frame is during a drag. Values
// beyond the range stop at its ends rather than wrap.
double truncated(double v)
{
    // Handled first because clamp would let a NaN through, and casting it to an integer is
    // undefined.
    if (std::isnan(v))
        return 0;
    constexpr double lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<int32_t>::max();
    // The clamp has to come before the cast, which is undefined outside the 32-bit range. So
    // 104.23 gives 104, -23.4 gives -23, and 1e12 stops at 2147483647.
    return static_cast<double>(static_cast<int32_t>(std::clamp(v, lo, hi)));
}

// The callers' lambdas capture locals by reference, so they rely on the changes running before
// this call returns, as UIKit's animation blocks do. Only the visible movement goes on afterwards;
// the new values are set at once.
void animateEaseOut(double duration, const std::function<void()>& changes)
{
    UIView::animate(duration, 0, UIViewAnimationOptionCurveEaseOut, changes);
}

rt::Ref<UILabel> makePreviewLabel()
{
    auto label = rt::create<UILabel>();
    label->setFont(UIFont::systemFontOfSize(kLabelFontSize).get());
    label->setTextAlignment(NSTextAlignmentCenter);
    // For the subtitle this white lasts only until setImage gives it the icon's average colour.
    label->setTextColor(UIColor::whiteColor().get());
    return label;
}

rt::Ref<DuskwellVisualEffectButton> makeButton(const char* title, id target, SEL action)
{
    auto button = rt::create<DuskwellVisualEffectButton>();
    button->setClipsToBounds(true);
    button->setAlpha(kButtonStartAlpha);
    button->layer()->setCornerRadius(kButtonCornerRadius);
    // Title and tap go to the inner button, while clipping, alpha and corners belong to the
    // wrapper around it. Without an inner button the wrapper shows no title and reports no tap.
    if (UIButton* inner = button->button()) {
        inner->setTitle(title, UIControlStateNormal);
        inner->addTarget(target, action, UIControlEventTouchUpInside);
    }
    return button;
}

// Has the action's own runner perform it, with `origin` as the origin, no parameters and no
// completion. No action, or no runner, does nothing.
void perform(NSObject* action, NSObject* origin)
{
    Id runner = rt::send<Id>(action, DW_SEL("actionRunner"));
    rt::send<void>(runner.get(), DW_SEL("executeAction:fromOrigin:withParameters:completion:"), action, origin,
                   static_cast<id>(nullptr), static_cast<Block*>(nullptr));
}

// Looked up afresh at each call rather than kept, so a nightstand controller that appears later is
// found.
Id nightstandController() { return rt::send<Id>(objc_getClass("DuskwellSystemController"), DW_SEL("sharedInstance")); }

} // namespace

Id DuskwellNotificationViewController::init()
{
    Id self = UIViewController::init();
    if (self.get() != this)
        return self;
    UIView* root = view();

    m_titleLabel = makePreviewLabel();
    root->addSubview(m_titleLabel.get());
    m_subtitleLabel = makePreviewLabel();
    root->addSubview(m_subtitleLabel.get());

    m_actionButton = makeButton("Open Application", this, DW_SEL("actionButtonTapped:"));
    root->addSubview(m_actionButton.get());
    m_cancelButton = makeButton("Dismiss", this, DW_SEL("cancelButtonTapped:"));
    root->addSubview(m_cancelButton.get());

    m_notificationView = rt::create<DuskwellNotificationView>();
    m_notificationView->setClipsToBounds(true);
    m_notificationView->layer()->setCornerRadius(kCardCornerRadius);
    root->addSubview(m_notificationView.get());

    // Added last, so the icon stays in front of the card when the quick reply puts it over the
    // card's corner.
    m_appIconView = rt::create<UIImageView>();
    m_appIconView->setContentMode(UIViewContentModeScaleAspectFill);
    root->addSubview(m_appIconView.get());

    m_gesture = rt::create<UIPanGestureRecognizer>();
    // The recogniser finds its handler by selector, so this string must match the one registered
    // in class_; the same holds for the two button actions above.
    m_gesture->addTarget(this, DW_SEL("handleGesture:"));
    root->addGestureRecognizer(m_gesture.get());
    return self;
}

// This is the frame, not the bounds, so a scale on the view changes the answer: a 320 x 480 view
// shrunk to 0.8 reports 256 x 384.
CGSize DuskwellNotificationViewController::viewSize() { return view()->frame().size; }

CGRect DuskwellNotificationViewController::previewIconFrame()
{
    const CGSize s = viewSize();
    return CGRectMake(s.width / 4, 0, s.width / 2, s.height / 2);
}

CGRect DuskwellNotificationViewController::quickReplyIconFrame()
{
    const double w = viewSize().width;
    return CGRectMake(w / 16, w / 16, w / 6.5, w / 6.5);
}

void DuskwellNotificationViewController::viewDidLayoutSubviews()
{
    UIViewController::viewDidLayoutSubviews();
    // Without this test a layout pass during or after a drag would throw the icon back to its
    // preview place. The parts below need no such test, since no transition moves them.
    if (!m_quickLook && m_appIconView)
        m_appIconView->setFrame(previewIconFrame());
    const CGSize s = viewSize();
    const double w = s.width, h = s.height;
    // The two texts touch: at height 480 the title takes 260 to 340 and the subtitle 340 to 380.
    if (m_subtitleLabel)
        m_subtitleLabel->setFrame(CGRectMake(0, h / 2 + h / 6 + h / 24, w, h / 12));
    if (m_titleLabel)
        m_titleLabel->setFrame(CGRectMake(0, h / 2 + h / 24, w, h / 6));
    // At height 480 the card ends at 200, this button takes 220 to 280 and the next 300 to 360, so
    // the gaps are h/24, or 20 points. The buttons share their space with the preview texts, which
    // is why setAlphas fades one group against the other.
    if (m_actionButton)
        m_actionButton->setFrame(CGRectMake(0, h / 3 + h / 24 + h / 12, w, h / 8));
    if (m_cancelButton)
        m_cancelButton->setFrame(CGRectMake(0, h / 3 + h / 8 + h / 12 + h / 12, w, h / 8));
    if (m_notificationView)
        m_notificationView->setFrame(CGRectMake(0, h / 12, w, h / 3));
}

void DuskwellNotificationViewController::setImage(UIImage* image)
{
    if (m_appIconView)
        m_appIconView->setImage(image);
    auto colour = getAverageColor(image);
    if (m_subtitleLabel)
        m_subtitleLabel->setTextColor(colour.get());
}

rt::Ref<UIColor> DuskwellNotificationViewController::getAverageColor(UIImage* image)
{
    // The image context's own scaling averages the whole image into its single pixel.
    UIGraphicsBeginImageContext(CGSizeMake(1, 1));
    CGContextRef context = UIGraphicsGetCurrentContext();
    CGContextSetInterpolationQuality(context, kCGInterpolationMedium);
    // Copy mode stores the scaled pixel as it is, with colours already multiplied by alpha. A
    // half-transparent white icon thus reads about 128 in each channel and gives a mid grey of
    // 0.5, not white.
    if (image)
        image->drawInRect(CGRectMake(0, 0, 1, 1), kCGBlendModeCopy, 1.0);
    // These zeros stand when the context has no pixel data, and the result is then black.
    float red = 0, green = 0, blue = 0;
    if (const auto* pixel = static_cast<const uint8_t*>(CGBitmapContextGetData(context))) {
        // Blue, green, red, alpha in memory; the alpha byte plays no part.
        red = static_cast<float>(pixel[2]) / 255.0f;
        green = static_cast<float>(pixel[1]) / 255.0f;
        blue = static_cast<float>(pixel[0]) / 255.0f;
    }
    auto colour = UIColor::colorWithRed(static_cast<double>(red), static_cast<double>(green), static_cast<double>(blue), 1.0);
    // The pixel belongs to the context, so it is read before this call. Every path has to get
    // here, or the context begun above would stay current for later drawing.
    UIGraphicsEndImageContext();
    return colour;
}

void DuskwellNotificationViewController::presentNotificationWithApp(NSString* app, NSString* title, NSString* subtitle, NSString* description)
{
    // Keeps the controller alive to the end of the call, whatever the messages sent on the way
    // release.
    rt::Ref<DuskwellNotificationViewController> keep(this);
    UIView* root = view();
    m_quickLook = false;
    // Done before the view is shrunk below, because the icon's frame derives from the view's frame
    // size and would come out at 0.8 of its proper size afterwards.
    if (m_appIconView)
        m_appIconView->setFrame(previewIconFrame());

    CGRect f = root->frame();
    // The frame is moved before the scale is set, while it still means the real size. A 320 x 480
    // view at the origin goes to y 50, then shrinks about its centre to (32, 98, 256, 384).
    root->setFrame(CGRectMake(f.origin.x, f.origin.y + kEntryDrop, f.size.width, f.size.height));
    root->setAlpha(0);
    root->setTransform(CGAffineTransformMakeScale(kEntryScale, kEntryScale));

    // The capitals go to both the card's header and the preview's subtitle; an absent subtitle
    // gives an empty text, which clears what an earlier notification left there.
    const std::string upperSubtitle = subtitle ? subtitle->uppercaseString() : std::string();
    if (m_titleLabel)
        m_titleLabel->setText(textOf(title));
    if (m_notificationView) {
        if (UILabel* cardTitle = m_notificationView->titleLabel())
            cardTitle->setText(textOf(title));
        if (UILabel* header = m_notificationView->headerLabel())
            header->setText(upperSubtitle);
        if (UILabel* message = m_notificationView->descriptionLabel()) {
            message->setText(textOf(description));
            message->sizeToFit();
        }
    }
    if (m_subtitleLabel)
        m_subtitleLabel->setText(upperSubtitle);

    // The host's icon controller answers nil before it exists, and so does every step after.
    Id icons = rt::send<Id>(objc_getClass("SBIconController"), DW_SEL("sharedInstance"));
    Id model = rt::send<Id>(icons.get(), DW_SEL("model"));
    Id icon = rt::send<Id>(model.get(), DW_SEL("expectedIconForDisplayIdentifier:"), static_cast<id>(app));
    Id picture = rt::send<Id>(icon.get(), DW_SEL("generateIconImage:"), kIconFormat);
    // An absent picture, or an object that is no UIImage, arrives as null: the icon view is
    // emptied, so no earlier application's icon stays, and the subtitle turns black.
    setImage(dynamic_cast<UIImage*>(picture.get()));

    // Set outside the animation while the whole view is still transparent, so the switch back to
    // the preview is not seen. It also replaces the buttons' starting alpha.
    setAlphas(0, 1);

    animateEaseOut(kEntryDuration, [&] {
        // The scale has to be undone before the frame is read. The frame is then (0, 50, 320, 480)
        // again and moving it up by the drop ends at y 0; read earlier, it would give the shrunken
        // size.
        root->setTransform(CGAffineTransformMakeScale(1, 1));
        CGRect now = root->frame();
        root->setFrame(CGRectMake(now.origin.x, now.origin.y - kEntryDrop, now.size.width, now.size.height));
        // The superview is changed only if the view is already in one, so the controller's view
        // has to be added before the presentation for the backdrop to darken.
        if (UIView* layer = root->superview()) {
            layer->setAlpha(1);
            layer->setBackgroundColor(UIColor::colorWithWhite(0.0, 1.0).get());
        }
        root->setAlpha(1);
    });
}

void DuskwellNotificationViewController::setAlphas(double group, double preview)
{
    if (m_notificationView)
        m_notificationView->setAlpha(group);
    if (m_actionButton)
        m_actionButton->setAlpha(group);
    if (m_cancelButton)
        m_cancelButton->setAlpha(group);
    if (m_titleLabel)
        m_titleLabel->setAlpha(preview);
    if (m_subtitleLabel)
        m_subtitleLabel->setAlpha(preview);
}

void DuskwellNotificationViewController::progressTransitionBetweenQuickReplyWithProgressViaLongAssMethodNameOhAndTheProgressIs(double progress)
{
    // The icon travels twice as fast as the drag and arrives at progress 0.5, or 100 points. k is
    // the share of the way still left: 1 gives the preview frame, 0 the quick reply's.
    const double m = std::min(2 * progress, 1.0);
    const double k = 1 - m;
    const CGSize s = viewSize();
    const double w = s.width, h = s.height;
    // Each part is cut to whole points, the differences too: the icon moves in steps of a
    // point and may land a point or two off the exact frames that finish and cancel use.
    const CGRect icon = CGRectMake(truncated(w * 0.0625 + k * truncated(w * 0.25 - w * 0.0625)),
                                   truncated(w * 0.0625 + k * truncated(w * -0.0625)),
                                   truncated(w / 6.5 + k * truncated(w * 0.5 - w / 6.5)),
                                   truncated(w / 6.5 + k * truncated(h * 0.5 - w / 6.5)));
    // The quick reply counts as showing from the first upward change, long before the drag is
    // decided; only a cancel or a button takes that back.
    m_isShowingQuickReply = true;
    m_quickLook = true;
    rt::Ref<DuskwellNotificationViewController> keep(this);
    animateEaseOut(kTransitionDuration, [&] {
        if (m_appIconView)
            m_appIconView->setFrame(icon);
        // The preview texts have faded out at progress 0.5, when card and buttons are half
        // visible; at 0.3 the groups stand at 0.3 and 0.4.
        setAlphas(progress, 1 - 2 * progress);
    });
}

// Needs no drag before it: it sets the end state outright, so it may follow any progress or be
// sent on its own.
void DuskwellNotificationViewController::finishInteractiveTransition()
{
    m_isShowingQuickReply = true;
    m_quickLook = true;
    rt::Ref<DuskwellNotificationViewController> keep(this);
    animateEaseOut(kTransitionDuration, [&] {
        if (m_appIconView)
            m_appIconView->setFrame(quickReplyIconFrame());
        setAlphas(1, 0);
    });
}

void DuskwellNotificationViewController::cancelInteractiveTransition()
{
    m_isShowingQuickReply = false;
    // Stays set although the preview is back, so layout does not write the icon's frame while it
    // is still on its way there.
    m_quickLook = true;
    rt::Ref<DuskwellNotificationViewController> keep(this);
    animateEaseOut(kTransitionDuration, [&] {
        if (m_appIconView)
            m_appIconView->setFrame(previewIconFrame());
        setAlphas(0, 1);
    });
}

void DuskwellNotificationViewController::settle()
{
    if (m_shouldCompleteTransition)
        finishInteractiveTransition();
    else
        cancelInteractiveTransition();
}

void DuskwellNotificationViewController::handleGesture(UIPanGestureRecognizer* g)
{
    if (!g)
        return;
    switch (g->state()) {
    case UIGestureRecognizerStateChanged: {
        const UIView* target = g->view();
        // Measured in the superview, whose coordinates do not depend on this view's own position
        // or scale. Upward movement is negative.
        const double t = g->translationInView(target ? target->superview() : nullptr).y;
        // Exactly zero is not below the start: it goes on as progress 0 and sets the decision to
        // cancel.
        if (t > 0) {
            settle();
            break;
        }
        // 50 points up give 0.25, and 260 give 1.3, which is cut to 1 and then passed on as 0.99.
        float p = static_cast<float>(std::fabs(t / kFullDrag));
        p = std::clamp(p, 0.0f, 1.0f);
        // Decided anew at each upward change, so a drag that reached 120 points and came back to
        // 40 before the release cancels.
        m_shouldCompleteTransition = static_cast<double>(p) > kCompleteThreshold;
        progressTransitionBetweenQuickReplyWithProgressViaLongAssMethodNameOhAndTheProgressIs(p >= 1.0f ? kLastProgress : static_cast<double>(p));
        break;
    }
    // The release brings no progress of its own; the decision of the last upward change stands.
    case UIGestureRecognizerStateEnded:
        settle();
        break;
    // Goes straight to cancel, past the stored decision, because a drag the system broke off
    // expresses no choice.
    case UIGestureRecognizerStateCancelled:
        cancelInteractiveTransition();
        break;
    default:
        break;
    }
}

void DuskwellNotificationViewController::actionButtonTapped(id)
{
    // The action may lead its receivers to let go of this controller, and members are still used
    // after it.
    rt::Ref<DuskwellNotificationViewController> keep(this);
    perform(m_notificationAction.get(), this);
    m_isShowingQuickReply = false;
    rt::send<void>(nightstandController().get(), DW_SEL("awakeDisplay"));
}

void DuskwellNotificationViewController::cancelButtonTapped(id)
{
    rt::Ref<DuskwellNotificationViewController> keep(this);
    m_isShowingQuickReply = false;
    // Hidden at once even if the tap is handled inside an animation. The alpha stays 0 until the
    // next presentation raises it.
    UIView::performWithoutAnimation([&] { view()->setAlpha(0); });
    Id application = rt::send<Id>(objc_getClass("UIApplication"), DW_SEL("sharedApplication"));
    Id authentication = rt::send<Id>(application.get(), DW_SEL("authenticationController"));
    rt::send<void>(authentication.get(), DW_SEL("_revokeAuthenticationImmediately:forPublicReason:"), true, static_cast<id>(nullptr));
    // Comes last, so the view is already hidden and the revocation already requested when the
    // action's runner gets to work.
    perform(m_closeAction.get(), this);
}

// Messages reach these methods by the selector strings, so renaming a method in C++ leaves its
// callers alone while changing a string breaks them. quickLook has only a getter, which leaves the
// flag to presentations and transitions; the private helpers are not registered and can be called
// from C++ only.
Class DuskwellNotificationViewController::class_()
{
    using T = DuskwellNotificationViewController;
    return rt::ClassBuilder::subclass<T, UIViewController>("DuskwellNotificationViewController", [](rt::ClassBuilder& b) {
        b.member<&T::viewDidLayoutSubviews>("viewDidLayoutSubviews");
        b.member<&T::setImage>("setImage:");
        b.member<&T::getAverageColor>("getAverageColor:");
        b.member<&T::presentNotificationWithApp>("presentNotificationWithApp:title:subtitle:description:");
        b.member<&T::progressTransitionBetweenQuickReplyWithProgressViaLongAssMethodNameOhAndTheProgressIs>(
            "progressTransitionBetweenQuickReplyWithProgressViaLongAssMethodNameOhAndTheProgressIs:");
        b.member<&T::handleGesture>("handleGesture:");
        b.member<&T::cancelInteractiveTransition>("cancelInteractiveTransition");
        b.member<&T::finishInteractiveTransition>("finishInteractiveTransition");
        b.member<&T::actionButtonTapped>("actionButtonTapped:");
        b.member<&T::cancelButtonTapped>("cancelButtonTapped:");
        b.member<&T::isShowingQuickReply>("isShowingQuickReply");
        b.member<&T::setIsShowingQuickReply>("setIsShowingQuickReply:");
        b.member<&T::shouldCompleteTransition>("shouldCompleteTransition");
        b.member<&T::setShouldCompleteTransition>("setShouldCompleteTransition:");
        b.member<&T::quickLook>("quickLook");
        b.member<&T::notificationAction>("notificationAction");
        b.member<&T::setNotificationAction>("setNotificationAction:");
        b.member<&T::closeAction>("closeAction");
        b.member<&T::setCloseAction>("setCloseAction:");
        b.member<&T::appIconView>("appIconView");
        b.member<&T::setAppIconView>("setAppIconView:");
        b.member<&T::titleLabel>("titleLabel");
        b.member<&T::setTitleLabel>("setTitleLabel:");
        b.member<&T::subtitleLabel>("subtitleLabel");
        b.member<&T::setSubtitleLabel>("setSubtitleLabel:");
        b.member<&T::actionButton>("actionButton");
        b.member<&T::setActionButton>("setActionButton:");
        b.member<&T::cancelButton>("cancelButton");
        b.member<&T::setCancelButton>("setCancelButton:");
        b.member<&T::notificationView>("notificationView");
        b.member<&T::setNotificationView>("setNotificationView:");
        b.member<&T::gesture>("gesture");
        b.member<&T::setGesture>("setGesture:");
    });
}
