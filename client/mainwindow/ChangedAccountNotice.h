#pragma once
// The name the user signed in with no longer names the account (its binding was removed from
// the profile's binding page): the main window's account-changed mark is set (1 the mobile
// number, 2 the e-mail), so that going online again is refused, the own presence goes offline
// and "下线通知" says "登录帐号信息改变，请重新登录！"; its "重新登录" starts the program anew
// with "changeuser" and quits, any other way out leaves the client offline and running. UI
// thread.

class CKivDlg;

void SignOffChangedAccount(CKivDlg& window, int mark);
