#pragma once
// DuskwellNotificationViewController: the quick look of one notification on the nightstand
// layer. It has two layouts, in the view's own frame size W x H:
//   - preview: the icon large at (W/4, 0, W/2, H/2), the title and the upper-case header text
//     centred below it, the header in the icon's average colour;
//   - quick reply: the icon small at (W/16, W/16, W/6.5, W/6.5) over the card's corner, the
//     card at (0, H/12, W, H/3) and the "Open Application" and "Dismiss" buttons under it.
// A presentation always starts in the preview: the view drops 50 points, shrinks to 0.8 and
// fades out at once, then returns ease-out over 0.4 s while its superview turns opaque black.
// An upward drag of the pan gesture moves towards the quick reply, 200 points being the whole
// way; the last change decides the release: more than 60 points up completes (exactly 60
// counts, as the single-precision 0.3 lies just above the double one), less cancels. The
// continuous transition never passes 0.99, and cuts the icon's frame to whole points as it
// goes; finish and cancel animate to the exact frames over 0.2 s. A finger back below its
// start snaps at once to whichever side the last upward change chose; a gesture the system
// cancels always returns to the preview.
//
// `quickLook` tells that the icon's frame belongs to the transitions rather than to layout:
// a presentation clears it, any transition sets it, and layout leaves the icon alone while it
// is set. Each quick look keeps its own: with a quick look in each of two status-bar windows,
// a drag on one never changes how the other lays out its icon.
//
// The buttons perform the notification's actions through their runners with this controller
// as origin: "Open Application" then wakes the nightstand; "Dismiss" hides the quick look at
// once, locks the phone again and leaves the layer as it is. Host classes and the nightstand
// controller are reached by name; when one is absent its messages do nothing.
#include <foundation/NSString.h>
#include <uikit/UIGestureRecognizer.h>
#include <uikit/UIImageView.h>
#include <uikit/UILabel.h>
#include <uikit/UIViewController.h>

#include "DuskwellNotificationView.h"
#include "DuskwellVisualEffectButton.h"

class DuskwellNotificationViewController : public UIViewController {
protected:
    friend struct rt::Factory;
    DuskwellNotificationViewController() = default;

public:
    static Class class_();

    Id init() override;
    void viewDidLayoutSubviews() override;

    void setImage(UIImage* image);
    // The image's mean colour, premultiplied, as an opaque colour (black for no image).
    rt::Ref<UIColor> getAverageColor(UIImage* image);

    void presentNotificationWithApp(NSString* app, NSString* title, NSString* subtitle, NSString* description);
    // progressTransitionBetweenQuickReplyWithProgressViaLongAssMethodNameOhAndTheProgressIs:
    void progressTransitionBetweenQuickReplyWithProgressViaLongAssMethodNameOhAndTheProgressIs(double progress);
    void handleGesture(UIPanGestureRecognizer* g);
    void cancelInteractiveTransition();
    void finishInteractiveTransition();

    void actionButtonTapped(id sender);
    void cancelButtonTapped(id sender);

    bool isShowingQuickReply() const { return m_isShowingQuickReply; }
    void setIsShowingQuickReply(bool v) { m_isShowingQuickReply = v; }
    bool shouldCompleteTransition() const { return m_shouldCompleteTransition; }
    void setShouldCompleteTransition(bool v) { m_shouldCompleteTransition = v; }
    bool quickLook() const { return m_quickLook; }

    NSObject* notificationAction() const { return m_notificationAction.get(); }
    void setNotificationAction(NSObject* a) { m_notificationAction = a; }
    NSObject* closeAction() const { return m_closeAction.get(); }
    void setCloseAction(NSObject* a) { m_closeAction = a; }

    UIImageView* appIconView() const { return m_appIconView.get(); }
    void setAppIconView(UIImageView* v) { m_appIconView = v; }
    UILabel* titleLabel() const { return m_titleLabel.get(); }
    void setTitleLabel(UILabel* l) { m_titleLabel = l; }
    UILabel* subtitleLabel() const { return m_subtitleLabel.get(); }
    void setSubtitleLabel(UILabel* l) { m_subtitleLabel = l; }
    DuskwellVisualEffectButton* actionButton() const { return m_actionButton.get(); }
    void setActionButton(DuskwellVisualEffectButton* b) { m_actionButton = b; }
    DuskwellVisualEffectButton* cancelButton() const { return m_cancelButton.get(); }
    void setCancelButton(DuskwellVisualEffectButton* b) { m_cancelButton = b; }
    DuskwellNotificationView* notificationView() const { return m_notificationView.get(); }
    void setNotificationView(DuskwellNotificationView* v) { m_notificationView = v; }
    UIPanGestureRecognizer* gesture() const { return m_gesture.get(); }
    void setGesture(UIPanGestureRecognizer* g) { m_gesture = g; }

private:
    CGSize viewSize();
    CGRect previewIconFrame();
    CGRect quickReplyIconFrame();
    // Card and buttons to `group`, title and subtitle to `preview`, in the current animation.
    void setAlphas(double group, double preview);
    // Finish or cancel, by the last upward change.
    void settle();

    rt::Ref<UIImageView> m_appIconView;
    rt::Ref<UILabel> m_titleLabel;
    rt::Ref<UILabel> m_subtitleLabel;
    rt::Ref<DuskwellVisualEffectButton> m_actionButton;
    rt::Ref<DuskwellVisualEffectButton> m_cancelButton;
    rt::Ref<DuskwellNotificationView> m_notificationView;
    Id m_notificationAction;
    Id m_closeAction;
    rt::Ref<UIPanGestureRecognizer> m_gesture;
    bool m_isShowingQuickReply = false;
    bool m_shouldCompleteTransition = false;
    bool m_quickLook = false;
};
